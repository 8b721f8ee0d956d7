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
// for every record. The first and last use are the earliest start and the latest stop,
// whatever order the file has them in.
class UseTotals {
 public:
  explicit UseTotals(CountingRule rule) : Checked(rule == CountingRule::WholeUses) {}
  void Take(const CountedUse& use) {
    Sum = Checked
              ? AddMinutes(static_cast<std::int32_t>(Sum), static_cast<std::int32_t>(use.Minutes))
              : Sum + use.Minutes;
    ++Uses;
    FirstStart = std::min(FirstStart, use.Span.Start);
    LastStop = std::max(LastStop, use.Span.Stop);
  }

  void AddTo(OverviewRow& row) const {
    if (Uses == 0) return;
    Accumulate(row, {"", Sum, Uses, FirstStart, LastStop});
  }

 private:
  bool Checked;
  std::int64_t Sum = 0;
  std::int64_t Uses = 0;
  std::int64_t FirstStart = std::numeric_limits<std::int64_t>::max();
  std::int64_t LastStop = std::numeric_limits<std::int64_t>::min();
};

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
      UseTotals totals(rule);
      const auto scan = [&](platform::DriveC& drive, std::string_view name, FileProblems& p) {
        ScanCountedUses(
            drive, name, period, rule, [&](const CountedUse& use) { totals.Take(use); }, p,
            file.WithArchive);
      };
      if (ScanReported(file, scan, reports)) totals.AddTo(row);
    }
    Accumulate(overview.Total, row);
  }
  std::stable_sort(
      overview.Rows.begin(), overview.Rows.end(),
      [](const OverviewRow& a, const OverviewRow& b) { return a.Minutes > b.Minutes; });
  return overview;
}

}  // namespace kx::usage_report
