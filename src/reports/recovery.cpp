#include "reports/recovery.h"

#include <string>

#include "platform/pc.h"

namespace kx::inline reports {

namespace {
int ReportDepth = 0;
std::int16_t LastCode = 0;

// The box's text without the blanks that pad it inside the box.
std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, last - first + 1));
}
}  // namespace

namespace recovery_detail {

void NoteShownCode(std::int16_t code) { LastCode = code; }

bool InReport() { return ReportDepth > 0; }

void GiveUp(std::int16_t code) {
  if (InReport()) throw ReportAbandoned{};
  EndProgram(1, Trimmed(DeviceErrorText(code)));
}

void GiveUp() { GiveUp(LastCode); }

ReportScope::ReportScope() { ++ReportDepth; }
ReportScope::~ReportScope() { --ReportDepth; }

}  // namespace recovery_detail

}  // namespace kx::inline reports
