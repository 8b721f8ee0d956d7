#include "usage_report/period_split.h"

#include <algorithm>
#include <utility>

#include "usage/midnight_split.h"
#include "usage_report/counted_uses.h"

namespace kx::usage_report {

namespace {

// Takes a file's uses into the split, holding the row last added to itself: a use within it,
// as nearly every use is, costs a comparison and an addition.
struct SplitTaker {
  MidnightSplit* Split;
  MidnightSplit::FastRow Row;

  void Take(const CountedUse& use) {
    if (Row.Holds(use.Span))
      *Row.Minutes += use.Span.Stop - use.Span.Start;
    else
      Row = Split->Take(use.Span);
  }
};

}  // namespace

SplitReport BuildSplitReport(const std::vector<ProgramData>& programs,
                             const RequestedPeriod& period, SplitUnit unit, CountingRule rule,
                             std::vector<FileReport>& reports) {
  SplitReport report;
  report.Period = period;
  report.Rule = rule;
  report.Unit = unit;
  std::vector<SplitRows> perProgram;
  std::vector<DayNumber> rows, joined;  // the first days of every file's rows, in order
  // One split for every file: its window of days is made once.
  MidnightSplit totals(period.First, period.Last, unit);
  for (const ProgramData& program : programs) {
    report.Programs.push_back(program.Name);
    SplitRows& buckets = perProgram.emplace_back();
    for (const ProgramFile& file : program.Files) {
      const auto scan = [&](platform::DriveC& drive, std::string_view name, FileProblems& p) {
        SplitTaker taker{&totals, {}};
        ScanCountedUses(
            drive, name, period, rule, [&](const CountedUse& use) { taker.Take(use); }, p,
            file.WithArchive);
      };
      if (!ScanReported(file, scan, reports)) {
        totals.Finish();  // a file that failed adds nothing
        continue;
      }
      SplitRows split = totals.Finish();
      // The files mostly have the same rows: the lists are joined, each in order.
      joined.clear();
      auto have = rows.begin();
      for (const auto& [first, minutes] : split) {
        while (have != rows.end() && *have < first) joined.push_back(*have++);
        if (have != rows.end() && *have == first) ++have;
        joined.push_back(first);
      }
      joined.insert(joined.end(), have, rows.end());
      rows.swap(joined);
      if (buckets.empty()) {
        buckets = std::move(split);
        continue;
      }
      // Another file of the program: the two lists of rows merged, in order.
      SplitRows merged;
      merged.reserve(buckets.size() + split.size());
      auto a = buckets.begin(), b = split.begin();
      while (a != buckets.end() || b != split.end()) {
        if (b == split.end() || (a != buckets.end() && a->first < b->first)) {
          merged.push_back(*a++);
        } else if (a == buckets.end() || b->first < a->first) {
          merged.push_back(*b++);
        } else {
          merged.emplace_back(a->first, a->second + b->second);
          ++a;
          ++b;
        }
      }
      buckets = std::move(merged);
    }
  }
  report.ProgramTotals.assign(programs.size(), 0);
  report.Rows.resize(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    report.Rows[r].FirstDay = rows[r];
    report.Rows[r].Minutes.assign(programs.size(), 0);
  }
  // Each program's rows are walked beside the report's, a block of rows at a time, so that
  // both the programs' lists and the block's rows stay in the cache while they are filled.
  constexpr std::size_t kBlock = 64;
  std::vector<SplitRows::const_iterator> next;
  for (const SplitRows& buckets : perProgram) next.push_back(buckets.begin());
  for (std::size_t begin = 0; begin < rows.size(); begin += kBlock) {
    const std::size_t end = std::min(rows.size(), begin + kBlock);
    for (std::size_t p = 0; p < programs.size(); ++p) {
      std::size_t r = begin;
      for (auto& at = next[p]; at != perProgram[p].end() && at->first <= rows[end - 1]; ++at) {
        while (rows[r] < at->first) ++r;  // a program's rows are some of the report's
        report.Rows[r].Minutes[p] = at->second;
        report.Rows[r].Total += at->second;
        report.ProgramTotals[p] += at->second;
      }
    }
  }
  for (const SplitRow& row : report.Rows) report.Total += row.Total;
  return report;
}

}  // namespace kx::usage_report
