/*
 * Turns the texts of the command line into a first and a last day, both part of the period.
 * ResolvePeriod starts from a named period or the default, lets a given start or end date replace
 * its side, and checks the order of the two days last, so that mixed sources are judged as a pair.
 * The current day comes in as a parameter; only TodayFromClock reads the clock.
 */
#include "usage_report/report_period.h"

#include <ctime>
#include <limits>

#include "dates/calendar_units.h"
#include "usage_report/usage_error.h"

namespace kx::usage_report {

namespace {

// The days of the program's default period: 30 days before today, to today.
constexpr DayNumber kDefaultDays = 30;

// The number of the digits text[at..at+width), or -1 when they are not all digits.
int Digits(std::string_view text, std::size_t at, std::size_t width) {
  // The caller makes sure that the range lies inside the text; the indexing here does not check
  // it.
  int value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

DayNumber ParseDateOption(std::string_view option, std::string_view text) {
  int month = -1, day = -1, year = -1;
  // The length is tested first, so that the fixed positions exist. A text of neither form leaves
  // all three at -1 and ends in the same error as a letter among the digits.
  if (text.size() == 10 && text[2] == '-' && text[5] == '-') {
    month = Digits(text, 0, 2);
    day = Digits(text, 3, 2);
    year = Digits(text, 6, 4);
  } else if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    year = Digits(text, 0, 4);
    month = Digits(text, 5, 2);
    day = Digits(text, 8, 2);
  }
  if (month < 0 || day < 0 || year < 0)
    throw UsageError(std::string(option) + " takes MM-DD-YYYY or YYYY-MM-DD, not \"" +
                     std::string(text) + "\"");
  // Four digits give at most 9999, which fits 16 bits.
  const auto m = static_cast<std::int16_t>(month), d = static_cast<std::int16_t>(day),
             y = static_cast<std::int16_t>(year);
  if (!IsRealDate(m, d, y))
    throw UsageError(std::string(option) + " " + std::string(text) +
                     " is no date of the calendar from 01-01-1583 to 12-31-9999");
  return DayNumberOf(m, d, y);
}

RequestedPeriod NamedPeriod(std::string_view name, DayNumber today) {
  if (name == "today") return {today, today};
  if (name == "yesterday") return {today - 1, today - 1};
  if (name == "week") return {SundayOfWeek(today), SundayOfWeek(today) + 6};
  if (name == "last-week") return {SundayOfWeek(today) - 7, SundayOfWeek(today) - 1};
  if (name == "month") return {FirstOfMonth(today), FirstOfNextMonth(today) - 1};
  if (name == "last-month") {
    // The day before this month's first is last month's last: from 03-15-1996 it is 02-29-1996,
    // whose own first is 02-01-1996.
    const DayNumber lastMonth = FirstOfMonth(today) - 1;
    return {FirstOfMonth(lastMonth), lastMonth};
  }
  if (name == "year") {
    const std::int16_t year = DateYear(Julian2Date(today));
    return {DayNumberOf(1, 1, year), DayNumberOf(12, 31, year)};
  }
  // With the extreme days as ends, a date that replaces one of them still passes the order check.
  if (name == "all")
    return {std::numeric_limits<DayNumber>::min(), std::numeric_limits<DayNumber>::max(), true,
            true};
  throw UsageError(
      "--period takes today, yesterday, week, last-week, month, last-month, year "
      "or all, not \"" +
      std::string(name) + "\"");
}

RequestedPeriod ResolvePeriod(const std::optional<std::string>& period,
                              const std::optional<std::string>& from,
                              const std::optional<std::string>& to, DayNumber today) {
  RequestedPeriod result =
      period ? NamedPeriod(*period, today) : RequestedPeriod{today - kDefaultDays, today};
  // A given date closes its own end only: "all" with a start date stays open at the end.
  if (from) result.First = ParseDateOption("--from", *from), result.OpenStart = false;
  if (to) result.Last = ParseDateOption("--to", *to), result.OpenEnd = false;
  if (result.First > result.Last)
    throw UsageError("the period would end on " + Julian2Date(result.Last) +
                     ", before it starts on " + Julian2Date(result.First));
  return result;
}

DayNumber TodayFromClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_mon counts from 0 and tm_year from 1900, so 11 and 96 mean December 1996.
  return DayNumberOf(static_cast<std::int16_t>(local.tm_mon + 1),
                     static_cast<std::int16_t>(local.tm_mday),
                     static_cast<std::int16_t>(local.tm_year + 1900));
}

}  // namespace kx::usage_report
