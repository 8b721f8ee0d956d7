/*
 * Turns numbers and clock times into report text, as new strings or added to a buffer the caller
 * reuses. ClockText goes through AppendClockText, so both forms give the same characters.
 */
#include "usage/report_texts.h"

#include <charconv>

namespace kx::inline usage {

namespace {

// The decimal digits of value in buffer; their end.
char* Digits(char (&buffer)[24], std::int64_t value) {
  // The 24 characters hold the longest 64-bit value, 20 with its sign. No null is written after
  // the digits, so callers need the returned end.
  return std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
}

}  // namespace

std::string NumberText(std::int64_t value) { return std::to_string(value); }

std::string PadBlank2(std::string_view text) {
  return text.size() < 2 ? " " + std::string(text) : std::string(text);
}

std::string PadZero2(std::string_view text) {
  return text.size() < 2 ? "0" + std::string(text) : std::string(text);
}

std::string ClockText(std::int32_t hour, std::int32_t minute) {
  std::string text;
  AppendClockText(text, hour, minute);
  return text;
}

void AppendNumber(std::string& out, std::int64_t value) {
  char buffer[24];
  out.append(buffer, Digits(buffer, value));
}

void AppendPadded2(std::string& out, std::int64_t value, char fill) {
  char buffer[24];
  char* end = Digits(buffer, value);
  // The sign counts as a character: 5 gets the fill, -5 and 123 do not.
  if (end - buffer < 2) out += fill;
  out.append(buffer, end);
}

void AppendClockText(std::string& out, std::int32_t hour, std::int32_t minute) {
  AppendPadded2(out, hour, ' ');
  out += ':';
  AppendPadded2(out, minute, '0');
}

}  // namespace kx::inline usage
