#include "usage_report/overview.h"

#include <algorithm>
#include <limits>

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

// One file's part of a row; its sum is the reports' checked 32-bit sum, so that a file they
// cannot total is not totalled here either. Plain numbers inside: it runs for every record.
class WholeUseTotals {
 public:
  void Take(const CountedRecord& counted) {
    Sum = AddMinutes(Sum, counted.Minutes);
    const UseSpan span = SpanOf(counted.Record, counted.Days);
    ++Uses;
    FirstStart = std::min(FirstStart, span.Start);
    LastStop = std::max(LastStop, span.Stop);
  }

  void AddTo(OverviewRow& row) const {
    if (Uses == 0) return;
    Accumulate(row, {"", Sum, Uses, FirstStart, LastStop});
  }

 private:
  std::int32_t Sum = 0;
  std::int64_t Uses = 0;
  std::int64_t FirstStart = std::numeric_limits<std::int64_t>::max();
  std::int64_t LastStop = std::numeric_limits<std::int64_t>::min();
};

}  // namespace

Overview BuildOverview(const std::vector<ProgramData>& programs, const RequestedPeriod& period,
                       std::vector<FileReport>& reports) {
  Overview overview;
  overview.Period = period;
  for (const ProgramData& program : programs) {
    OverviewRow& row = overview.Rows.emplace_back();
    row.Program = program.Name;
    for (const ProgramFile& file : program.Files) {
      WholeUseTotals totals;
      const auto scan = [&](platform::DriveC& drive, std::string_view name, FileProblems& p) {
        ScanCountedRecords(
            drive, name, period.Days(), [&](const CountedRecord& r) { totals.Take(r); }, p,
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
