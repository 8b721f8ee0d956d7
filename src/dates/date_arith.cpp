/*
 * Converts between MM-DD-YYYY texts, 16-bit month, day and year fields, and day numbers, and
 * formats month names and short dates. A date text is cut by position, each piece is read as a
 * number and rounded to 16 bits, and DayNumberOf folds the three into a day number; Julian2Date is
 * the way back and writes its result through MDY2Date. Reading is lenient: a missing or
 * non-numeric field counts as 0, while a number too large for 16 bits throws. No state is kept
 * between calls.
 */
#include "dates/date_arith.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/runtime_error.h"

namespace kx::inline dates {

namespace {

// A start beyond the end would make substr throw; here it gives an empty field, so a date cut
// short reads as 0 in its missing parts.
std::string_view Field(std::string_view text, std::size_t start, std::size_t length) {
  if (start >= text.size()) return {};
  return text.substr(start, length);
}

std::int16_t ToInt16(double value) {
  // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
  const double rounded = std::nearbyint(value);
  // The range test is negated so that a NaN, which fails both comparisons, throws too.
  if (!(rounded >= std::numeric_limits<std::int16_t>::min() &&
        rounded <= std::numeric_limits<std::int16_t>::max()))
    throw RuntimeError{error_code::kOverflow};
  return static_cast<std::int16_t>(rounded);
}

}  // namespace

double NumericValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  const std::size_t start = i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool digits = false, point = false;
  double whole = 0;  // the value while the number is a plain integer
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      whole = whole * 10 + (c - '0');
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return 0.0;
  std::size_t end = i;
  // An exponent counts only with a digit behind it: "5E2" is 500, but "5E" ends before the letter
  // and is 5.
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    const std::size_t firstDigit = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    if (j > firstDigit) end = j;
  }
  // Date fields are plain integers; anything else goes through the library's conversion.
  if (!point && end == i) return text[start] == '-' ? -whole : whole;
  std::string number(text.substr(start, end - start));
  // strtod does not know the D exponent, so it is rewritten as e first.
  for (char& c : number)
    if (c == 'D' || c == 'd') c = 'e';
  return std::strtod(number.c_str(), nullptr);
}

std::int16_t DateMonth(std::string_view date) { return ToInt16(NumericValue(Field(date, 0, 2))); }
std::int16_t DateDay(std::string_view date) { return ToInt16(NumericValue(Field(date, 3, 2))); }
std::int16_t DateYear(std::string_view date) {
  return ToInt16(NumericValue(Field(date, 6, std::string_view::npos)));
}

// The three fields are converted before the year is checked, so a field too large for 16 bits
// throws even where the year alone would give nullopt.
std::optional<DayNumber> DayNumberOfDate(std::string_view date) {
  const std::int16_t month = DateMonth(date);
  const std::int16_t day = DateDay(date);
  const std::int16_t year = DateYear(date);
  if (year < 1583) return std::nullopt;
  return DayNumberOf(month, day, year);
}

DayNumber DayNumberOf(std::int16_t month, std::int16_t day, std::int16_t year) {
  // 16-bit fields keep every product below in 32 bits. The year is counted from March, so
  // that the leap day ends it.
  std::int32_t m = month;
  const std::int32_t d = day;
  std::int32_t y = year;
  if (m > 2) {
    m -= 3;
  } else {
    m += 9;
    y -= 1;
  }
  // The terms are the days of whole centuries, of years within the century and of months since
  // March, then the day and a fixed offset. For 01-01-2000, m is 10 and y is 1999: 693960 + 36159
  // + 306 + 1 + 1721119 = 2451545.
  return ((y / 100) * 146097) / 4 + ((y % 100) * 1461) / 4 + (153 * m + 2) / 5 + d + 1721119;
}

std::string Julian2Date(DayNumber day) {
  // Four times a large day number would not fit 32 bits, hence the 64-bit arithmetic.
  std::int64_t t = 4 * std::int64_t{day} - 6884477;
  const std::int64_t c = (t / 146097) * 100;
  std::int64_t d = (t % 146097) / 4;
  t = 4 * d + 3;
  std::int64_t y = c + t / 1461;
  d = (t % 1461) / 4 + 1;
  t = 5 * d - 3;
  std::int64_t m = t / 153 + 1;
  d = (t % 153) / 5 + 1;
  // At this point m runs from 1 for March to 12 for February, so 11 and 12 belong to the next
  // calendar year. Day 2451545 gets here with y 1999, m 11 and d 1, and becomes 01-01-2000.
  const std::int64_t month = m < 11 ? m + 2 : m - 10;
  const std::int64_t year = y + m / 11;
  return MDY2Date(ToInt16(static_cast<double>(month)), ToInt16(static_cast<double>(d)),
                  ToInt16(static_cast<double>(year)));
}

bool IsRealDate(std::int16_t month, std::int16_t day, std::int16_t year) {
  // The formula folds a day or month out of range onto another date; a real one comes back.
  return year >= 1583 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
         Julian2Date(DayNumberOf(month, day, year)) == MDY2Date(month, day, year);
}

std::string MDY2Date(std::int16_t month, std::int16_t day, std::int16_t year) {
  // Zero-padded and cut to the last two (four) digits: the same as the digits modulo 100
  // (10000), written in full.
  const auto digits = [](char* at, int value, int width) {
    // The sign is dropped, so -5 is written as 05; value is an int, so even -32768 has an absolute
    // value.
    value = std::abs(value);
    for (int k = width - 1; k >= 0; --k, value /= 10) at[k] = static_cast<char>('0' + value % 10);
  };
  std::string text = "00-00-0000";
  digits(&text[0], month, 2);
  digits(&text[3], day, 2);
  digits(&text[6], year, 4);
  return text;
}

std::string MonthName(std::string& date) {
  static constexpr std::string_view kKeys[] = {"01", "02", "03", "04", "05", "06",
                                               "07", "08", "09", "10", "11", "12"};
  static constexpr const char* kNames[] = {"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};
  // The replacement text starts with "MM", which matches no key, so a date of the wrong length
  // ends at the fallback name.
  if (date.size() != 10) date = "MM-DD-YYYY";
  const std::string_view digits = std::string_view(date).substr(0, 2);
  for (std::size_t i = 0; i < std::size(kKeys); ++i)
    if (digits == kKeys[i]) return kNames[i];
  return "?MonthName?";
}

std::string ShortMonthName(std::string_view month) {
  static constexpr std::string_view kKeys[] = {"1", "2", "3", "4",  "5",  "6",
                                               "7", "8", "9", "10", "11", "12"};
  static constexpr const char* kNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (std::size_t i = 0; i < std::size(kKeys); ++i)
    if (month == kKeys[i]) return kNames[i];
  return "???";
}

std::string ShortDate(std::string_view date) {
  std::string_view month = Field(date, 0, 2);
  if (!month.empty() && month[0] == '0') month = month.substr(1);
  const std::string_view year = date.size() >= 2 ? date.substr(date.size() - 2) : date;
  return std::string(Field(date, 3, 2)) + ShortMonthName(month) + std::string(year);
}

}  // namespace kx::inline dates
