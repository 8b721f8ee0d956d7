/*
 * Produces both sides of a report test: a data file of identical five-minute uses dated today, and
 * the exact bytes their printout should have. Each function reads the clock itself through Today,
 * so adding the uses, printing and computing the expectation must all fall on the same local day.
 */
#include "todays_printout.h"

#include <cstdio>
#include <ctime>

namespace kx::e2e {

namespace {

// Counts the lines of uses alone; headings and the total are not included.
constexpr int kLinesPerPage = 52;

struct Date {
  int Year, Month, Day;
};

Date Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string ShortDate(const Date& d) {
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[16];
  std::snprintf(text, sizeof text, "%02d%s%02d", d.Day, kMonths[d.Month - 1], d.Year % 100);
  return text;
}

std::string Heading(const std::string& name) {
  const Date t = Today();
  const std::string today = ShortDate(t);
  // The default period: 30 days before today to today.
  std::tm start{};
  // The day may become zero or negative, which mktime normalises: day 10 gives -20, a day in the
  // month before. Noon leaves room for a daylight-saving shift of an hour without changing the
  // date.
  start.tm_year = t.Year - 1900;
  start.tm_mon = t.Month - 1;
  start.tm_mday = t.Day - 30;
  start.tm_hour = 12;
  std::mktime(&start);
  const std::string first = ShortDate({start.tm_year + 1900, start.tm_mon + 1, start.tm_mday});
  return "\r\nElapsed Time Report for " + name.substr(0, name.find('.')) + "   " + today +
         "\r\nFor the period " + first + " to " + today + "\r\n\r\n" +
         "    Start            End        Hrs:Min\r\n" +
         "-------------   -------------   -------\r\n";
}

}  // namespace

void AddTodaysUses(PtySession& session, const std::string& name, int count) {
  const Date t = Today();
  // Year with its low byte first, day, month, minute, hour, for the start and then the end. The
  // year 2000, 07D0h, is stored as D0 07.
  const char use[12] = {static_cast<char>(t.Year & 0xFF),
                        static_cast<char>(t.Year >> 8),
                        static_cast<char>(t.Day),
                        static_cast<char>(t.Month),
                        0,
                        9,
                        static_cast<char>(t.Year & 0xFF),
                        static_cast<char>(t.Year >> 8),
                        static_cast<char>(t.Day),
                        static_cast<char>(t.Month),
                        5,
                        9};
  std::string records;
  // The size is passed because the record contains a zero byte, where a plain C string would end.
  for (int i = 0; i < count; ++i) records.append(use, sizeof use);
  session.AddDataFile(name, records);
}

std::string ExpectedPrintout(const std::string& name, int count) {
  const std::string today = ShortDate(Today());
  std::string out = Heading(name);
  for (int line = 1; line <= count; ++line) {
    out += today + "  9:00   " + today + "  9:05      :05\r\n";
    // The new heading follows a full page even when no use is left, so 52 uses end with a page
    // holding just the total.
    if (line % kLinesPerPage == 0) out += "\f" + Heading(name);
  }
  // For example, 13 uses make 65 minutes, printed as 1 Hours 5 Minutes.
  const int minutes = 5 * count;
  return out + "\r\nTotal time = " + std::to_string(minutes / 60) + " Hours " +
         std::to_string(minutes % 60) + " Minutes\r\n\f";
}

}  // namespace kx::e2e
