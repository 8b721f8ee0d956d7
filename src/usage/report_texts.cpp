#include "usage/report_texts.h"

namespace kx::inline usage {

std::string NumberText(std::int64_t value) { return std::to_string(value); }

std::string PadBlank2(std::string_view text) {
  return text.size() < 2 ? " " + std::string(text) : std::string(text);
}

std::string PadZero2(std::string_view text) {
  return text.size() < 2 ? "0" + std::string(text) : std::string(text);
}

std::string ClockText(std::int32_t hour, std::int32_t minute) {
  return PadBlank2(NumberText(hour)) + ":" + PadZero2(NumberText(minute));
}

}  // namespace kx::inline usage
