#pragma once
// The small texts the reports share: numbers, two-character padding and clock times.

#include <cstdint>
#include <string>
#include <string_view>

namespace kx::inline usage {

// Decimal, no blanks or leading zeros, "-" in front of a negative value.
std::string NumberText(std::int64_t value);
std::string PadBlank2(std::string_view text);
std::string PadZero2(std::string_view text);
std::string ClockText(std::int32_t hour, std::int32_t minute);

// The same texts added to the end of out, for a report that makes many lines in one buffer.
void AppendNumber(std::string& out, std::int64_t value);
// The number as PadZero2 or PadBlank2 gives its text: fill in front of a single character.
void AppendPadded2(std::string& out, std::int64_t value, char fill);
void AppendClockText(std::string& out, std::int32_t hour, std::int32_t minute);

}  // namespace kx::inline usage
