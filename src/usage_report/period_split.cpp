#include "usage_report/period_split.h"

#include <algorithm>
#include <map>
#include <set>

#include "dates/calendar_units.h"
#include "usage_report/counted_uses.h"

namespace kx::usage_report {

namespace {

using Buckets = std::map<DayNumber, std::int64_t>;  // first day of a row, minutes

struct Bucket {
  DayNumber First = 0;
  DayNumber Next = 0;  // the first day of the row after it
};

Bucket BucketOf(DayNumber day, SplitUnit unit) {
  switch (unit) {
    case SplitUnit::Week:
      return {SundayOfWeek(day), SundayOfWeek(day) + 7};
    case SplitUnit::Month:
      return {FirstOfMonth(day), FirstOfNextMonth(day)};
    case SplitUnit::Day:
      break;
  }
  return {day, day + 1};
}

class SplitTotals {
 public:
  // An open end's day lies far past any moment a record can give: it needs no case of its own.
  SplitTotals(const RequestedPeriod& period, SplitUnit unit)
      : Unit(unit),
        From(std::int64_t{period.First} * kMinutesPerDay),
        Until((std::int64_t{period.Last} + 1) * kMinutesPerDay) {}

  void Take(const UseSpan& span) {
    if (span.Stop <= span.Start) {
      if (span.Start >= From && span.Start < Until)
        Parts[Row(DayOf(span.Start)).First] += span.Stop - span.Start;
      return;
    }
    const std::int64_t start = std::max(span.Start, From), stop = std::min(span.Stop, Until);
    if (start >= stop) return;
    // The midnights after the first day and before the last: the whole days between them go
    // in as one range, so that a use of years (a damaged record) costs no more than its rows.
    const DayNumber firstWhole = DayOf(start) + 1, lastDay = DayOf(stop - 1);
    if (firstWhole >= lastDay) {
      AddPart(start, stop);
      return;
    }
    AddPart(start, firstWhole * kMinutesPerDay);
    AddPart(lastDay * kMinutesPerDay, stop);
    WholeDays[firstWhole] += kMinutesPerDay;
    WholeDays[lastDay] -= kMinutesPerDay;
  }

  // The rows with the ranges of whole days added in.
  Buckets Finish() {
    std::int64_t perDay = 0;
    DayNumber from = 0;
    for (const auto& [day, change] : WholeDays) {
      if (perDay != 0) AddWholeDays(from, day, perDay);
      perDay += change;
      from = day;
    }
    WholeDays.clear();
    return std::move(Parts);
  }

 private:
  void AddPart(std::int64_t start, std::int64_t stop) {
    for (std::int64_t at = start; at < stop;) {
      const Bucket row = Row(DayOf(at));
      const std::int64_t end = std::min(stop, std::int64_t{row.Next} * kMinutesPerDay);
      Parts[row.First] += end - at;
      at = end;
    }
  }

  void AddWholeDays(DayNumber from, DayNumber until, std::int64_t perDay) {
    for (DayNumber day = from; day < until;) {
      const Bucket row = Row(day);
      const DayNumber end = std::min(until, row.Next);
      Parts[row.First] += perDay * (end - day);
      day = end;
    }
  }

  // Uses in a row mostly fall on the same rows: the last one is kept.
  Bucket Row(DayNumber day) {
    if (!(day >= Last.First && day < Last.Next)) Last = BucketOf(day, Unit);
    return Last;
  }

  SplitUnit Unit;
  std::int64_t From, Until;
  Bucket Last;
  Buckets Parts;
  std::map<DayNumber, std::int64_t> WholeDays;  // change of the minutes per whole day
};

}  // namespace

SplitReport BuildSplitReport(const std::vector<ProgramData>& programs,
                             const RequestedPeriod& period, SplitUnit unit, CountingRule rule,
                             std::vector<FileReport>& reports) {
  SplitReport report;
  report.Period = period;
  report.Rule = rule;
  report.Unit = unit;
  std::vector<Buckets> perProgram;
  std::set<DayNumber> rows;
  for (const ProgramData& program : programs) {
    report.Programs.push_back(program.Name);
    Buckets& buckets = perProgram.emplace_back();
    for (const ProgramFile& file : program.Files) {
      SplitTotals totals(period, unit);
      const auto scan = [&](platform::DriveC& drive, std::string_view name, FileProblems& p) {
        ScanCountedUses(
            drive, name, period, rule, [&](const CountedUse& use) { totals.Take(use.Span); }, p,
            file.WithArchive);
      };
      if (!ScanReported(file, scan, reports)) continue;
      for (const auto& [first, minutes] : totals.Finish()) {
        buckets[first] += minutes;
        rows.insert(first);
      }
    }
  }
  report.ProgramTotals.assign(programs.size(), 0);
  for (const DayNumber first : rows) {
    SplitRow& row = report.Rows.emplace_back();
    row.FirstDay = first;
    for (std::size_t p = 0; p < programs.size(); ++p) {
      const auto it = perProgram[p].find(first);
      const std::int64_t minutes = it == perProgram[p].end() ? 0 : it->second;
      row.Minutes.push_back(minutes);
      row.Total += minutes;
      report.ProgramTotals[p] += minutes;
    }
    report.Total += row.Total;
  }
  return report;
}

}  // namespace kx::usage_report
