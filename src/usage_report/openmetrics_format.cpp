#include "usage_report/openmetrics_format.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <string>

#include "dates/calendar_units.h"

namespace kx::usage_report {

namespace {

// A label value with \, " and a new line escaped, as the text format wants them.
std::string LabelValue(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\' || c == '"') escaped += '\\';
    escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  }
  return escaped;
}

std::string Labels(std::string_view host, std::string_view program) {
  return "{host=\"" + LabelValue(host) + "\",program=\"" + LabelValue(program) + "\"}";
}

void Family(std::ostream& out, std::string_view name, std::string_view type,
            std::string_view help) {
  out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' ' << type << '\n';
}

// A recorded local moment as Unix time: the zone's rule at that time decides the offset.
std::int64_t UnixSeconds(std::int64_t moment) {
  const CalendarDate date = DateOf(DayOf(moment));
  const std::int64_t minute = moment - std::int64_t{DayOf(moment)} * kMinutesPerDay;
  std::tm local{};
  local.tm_year = date.Year - 1900;
  local.tm_mon = date.Month - 1;
  local.tm_mday = date.Day;
  local.tm_hour = static_cast<int>(minute / 60);
  local.tm_min = static_cast<int>(minute % 60);
  local.tm_isdst = -1;  // the zone says whether summer time held
  return static_cast<std::int64_t>(std::mktime(&local));
}

}  // namespace

void WriteOpenMetrics(const Overview& overview, std::string_view host, std::ostream& out) {
  // Rows by name, so that a program's lines stay where they were from one scrape to the next.
  std::vector<const OverviewRow*> rows;
  for (const OverviewRow& row : overview.Rows) rows.push_back(&row);
  std::sort(rows.begin(), rows.end(),
            [](const OverviewRow* a, const OverviewRow* b) { return a->Program < b->Program; });

  Family(out, "kronalyx_program_use_seconds_total", "counter",
         "Time the program was recorded in use, over all recorded time.");
  for (const OverviewRow* row : rows)
    // A record that stops before it starts must not take time back from a counter.
    out << "kronalyx_program_use_seconds_total" << Labels(host, row->Program) << ' '
        << std::max<std::int64_t>(row->Minutes, 0) * 60 << '\n';
  Family(out, "kronalyx_program_uses_total", "counter",
         "Uses of the program recorded, over all recorded time.");
  for (const OverviewRow* row : rows)
    out << "kronalyx_program_uses_total" << Labels(host, row->Program) << ' ' << row->Uses << '\n';
  Family(out, "kronalyx_program_last_use_timestamp_seconds", "gauge",
         "When the last recorded use of the program ended, as Unix time.");
  for (const OverviewRow* row : rows)
    if (row->LastStop)
      out << "kronalyx_program_last_use_timestamp_seconds" << Labels(host, row->Program) << ' '
          << UnixSeconds(*row->LastStop) << '\n';
  out << "# EOF\n";
}

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

}  // namespace kx::usage_report
