#include "usage/data_file_writer.h"

#include <cctype>

#include "usage/record_append.h"

namespace kx {

namespace {

constexpr std::string_view kLineForm = "MM-DD-YYYY HH:MM MM-DD-YYYY HH:MM";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    std::size_t end = at;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    if (end > at) fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

// The number of a run of digits at text[at..at+width), or -1 when they are not all digits.
int Digits(std::string_view text, std::size_t at, std::size_t width) {
  int value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool HasShape(std::string_view date, std::string_view time) {
  return date.size() == 10 && date[2] == '-' && date[5] == '-' && Digits(date, 0, 2) >= 0 &&
         Digits(date, 3, 2) >= 0 && Digits(date, 6, 4) >= 0 && time.size() == 5 && time[2] == ':' &&
         Digits(time, 0, 2) >= 0 && Digits(time, 3, 2) >= 0;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// At least two digits: a field of a record read from a file may have three.
std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

std::string MomentText(int month, int day, int year, int hour, int minute) {
  return TwoDigits(month) + "-" + TwoDigits(day) + "-" + std::to_string(year) + " " +
         TwoDigits(hour) + ":" + TwoDigits(minute);
}

std::string MomentProblem(int year, int month, int day, int hour, int minute) {
  const std::string text = MomentText(month, day, year, hour, minute);
  if (year < 1583) return text + ": years before 1583 cannot be read";
  if (month < 1 || month > 12) return text + ": there is no month " + std::to_string(month);
  if (day < 1 || day > DaysInMonth(month, year))
    return text + ": month " + std::to_string(month) + " of " + std::to_string(year) +
           " has no day " + std::to_string(day);
  if (hour > 23 || minute > 59) return text + ": the time must be 00:00 to 23:59";
  return "";
}

}  // namespace

UsageLineError::UsageLineError(int lineNumber, const std::string& why)
    : std::runtime_error("line " + std::to_string(lineNumber) + ": " + why),
      LineNumber(lineNumber) {}

std::string UsageRecordProblem(const UsageRecord& r) {
  std::string problem =
      MomentProblem(r.StartYear, r.StartMonth, r.StartDay, r.StartHour, r.StartMinute);
  if (problem.empty())
    problem = MomentProblem(r.StopYear, r.StopMonth, r.StopDay, r.StopHour, r.StopMinute);
  return problem;
}

std::optional<UsageRecord> ParseUsageLine(std::string_view line) {
  const std::vector<std::string_view> fields = Fields(line);
  if (fields.empty() || fields.front().front() == '#') return std::nullopt;
  if (fields.size() != 4 || !HasShape(fields[0], fields[1]) || !HasShape(fields[2], fields[3]))
    throw std::invalid_argument("expected \"" + std::string(kLineForm) +
                                "\" (start, stop), got \"" +
                                std::string(line.substr(0, line.find('\r'))) + "\"");
  auto moment = [&](std::string_view date, std::string_view time, std::int16_t& year,
                    std::uint8_t& day, std::uint8_t& month, std::uint8_t& minute,
                    std::uint8_t& hour) {
    month = static_cast<std::uint8_t>(Digits(date, 0, 2));
    day = static_cast<std::uint8_t>(Digits(date, 3, 2));
    year = static_cast<std::int16_t>(Digits(date, 6, 4));
    hour = static_cast<std::uint8_t>(Digits(time, 0, 2));
    minute = static_cast<std::uint8_t>(Digits(time, 3, 2));
  };
  UsageRecord r;
  moment(fields[0], fields[1], r.StartYear, r.StartDay, r.StartMonth, r.StartMinute, r.StartHour);
  moment(fields[2], fields[3], r.StopYear, r.StopDay, r.StopMonth, r.StopMinute, r.StopHour);
  if (const std::string problem = UsageRecordProblem(r); !problem.empty())
    throw std::invalid_argument(problem);
  return r;
}

std::vector<UsageRecord> ParseUsageLines(std::istream& in) {
  std::vector<UsageRecord> records;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    try {
      if (const auto record = ParseUsageLine(line)) records.push_back(*record);
    } catch (const std::invalid_argument& bad) {
      throw UsageLineError(number, bad.what());
    }
  }
  return records;
}

void WriteDataFile(const std::filesystem::path& file, std::span<const UsageRecord> records,
                   bool append) {
  if (append)
    AppendUsageRecords(file, records);
  else
    ReplaceUsageFile(file, records);
}

}  // namespace kx
