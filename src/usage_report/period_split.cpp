#include "usage_report/period_split.h"

#include <algorithm>
#include <map>
#include <set>

#include "usage/midnight_split.h"
#include "usage_report/counted_uses.h"

namespace kx::usage_report {

SplitReport BuildSplitReport(const std::vector<ProgramData>& programs,
                             const RequestedPeriod& period, SplitUnit unit, CountingRule rule,
                             std::vector<FileReport>& reports) {
  SplitReport report;
  report.Period = period;
  report.Rule = rule;
  report.Unit = unit;
  std::vector<SplitRows> perProgram;
  std::set<DayNumber> rows;
  for (const ProgramData& program : programs) {
    report.Programs.push_back(program.Name);
    SplitRows& buckets = perProgram.emplace_back();
    for (const ProgramFile& file : program.Files) {
      MidnightSplit totals(period.First, period.Last, unit);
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
