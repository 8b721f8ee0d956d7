#include "usage_report/overview.h"

#include <algorithm>
#include <limits>

#include "usage_report/counted_uses.h"

namespace kx::usage_report {

namespace {

void Accumulate(OverviewRow& total, const OverviewRow& row) {
  total.Minutes += row.Minutes;
  total.Uses += row.Uses;
  if (row.FirstStart)
    total.FirstStart = std::min(total.FirstStart.value_or(*row.FirstStart), *row.FirstStart);
  if (row.LastStop)
    total.LastStop = std::max(total.LastStop.value_or(*row.LastStop), *row.LastStop);
}

// One file's part of a row. Under the reports' rule its sum is their checked 32-bit sum, so
// that a file they cannot total is not totalled here either. Plain numbers inside: it runs
// for every record, and is copied into the loop over a file's records. The first and last use
// are the earliest start and the latest stop, whatever order the file has them in.
template <CountingRule Rule>
struct UseTotals {
  void Take(const CountedUse& use) {
    if constexpr (Rule == CountingRule::WholeUses)
      Sum = AddMinutes(static_cast<std::int32_t>(Sum), static_cast<std::int32_t>(use.Minutes));
    else
      Sum += use.Minutes;
    ++Uses;
    FirstStart = std::min(FirstStart, use.Span.Start);
    LastStop = std::max(LastStop, use.Span.Stop);
  }

  void AddTo(OverviewRow& row) const {
    if (Uses == 0) return;
    Accumulate(row, {"", Sum, Uses, FirstStart, LastStop});
  }

  std::int64_t Sum = 0;
  std::int64_t Uses = 0;
  std::int64_t FirstStart = std::numeric_limits<std::int64_t>::max();
  std::int64_t LastStop = std::numeric_limits<std::int64_t>::min();
};

// Adds a file's uses under the rule to its program's row.
template <CountingRule Rule>
void AddFile(const ProgramFile& file, const RequestedPeriod& period, OverviewRow& row,
             std::vector<FileReport>& reports) {
  UseTotals<Rule> totals;
  const auto scan = [&](platform::DriveC& drive, std::string_view name, FileProblems& p) {
    if constexpr (Rule == CountingRule::WholeUses)
      totals = FoldFileWholeUses(drive, name, period, totals, p, file.WithArchive);
    else
      totals = FoldFileUsesWithin(drive, name, period, totals, p, file.WithArchive);
  };
  if (ScanReported(file, scan, reports)) totals.AddTo(row);
}

}  // namespace

Overview BuildOverview(const std::vector<ProgramData>& programs, const RequestedPeriod& period,
                       CountingRule rule, std::vector<FileReport>& reports) {
  Overview overview;
  overview.Period = period;
  overview.Rule = rule;
  for (const ProgramData& program : programs) {
    OverviewRow& row = overview.Rows.emplace_back();
    row.Program = program.Name;
    for (const ProgramFile& file : program.Files) {
      if (rule == CountingRule::WholeUses)
        AddFile<CountingRule::WholeUses>(file, period, row, reports);
      else
        AddFile<CountingRule::WithinPeriod>(file, period, row, reports);
    }
    Accumulate(overview.Total, row);
  }
  std::stable_sort(
      overview.Rows.begin(), overview.Rows.end(),
      [](const OverviewRow& a, const OverviewRow& b) { return a.Minutes > b.Minutes; });
  return overview;
}

}  // namespace kx::usage_report
