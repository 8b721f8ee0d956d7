/*
 * Each file is scanned into a vector of its own, and its uses reach the list and the total only if
 * ScanReported accepts that scan. Rows name their program by index into Programs, so the final
 * sort by time can mix files freely.
 */
#include "usage_report/use_list.h"

#include <algorithm>

#include "usage_report/counted_uses.h"

namespace kx::usage_report {

UseList BuildUseList(const std::vector<ProgramData>& programs, const RequestedPeriod& period,
                     CountingRule rule, std::vector<FileReport>& reports) {
  UseList list;
  list.Period = period;
  list.Rule = rule;
  for (const ProgramData& program : programs) {
    const std::size_t index = list.Programs.size();
    list.Programs.push_back(program.Name);
    for (const ProgramFile& file : program.Files) {
      std::vector<UseRow> uses;
      const auto scan = [&](platform::DriveC& drive, std::string_view name, FileProblems& p) {
        // Under the reports' rule, a file they cannot total is not listed either.
        std::int32_t sum = 0;
        ScanCountedUses(
            drive, name, period, rule,
            [&](const CountedUse& use) {
              // Nothing reads sum after the scan. It restarts at zero for each file, so the check
              // is per file.
              if (rule == CountingRule::WholeUses)
                sum = AddMinutes(sum, static_cast<std::int32_t>(use.Minutes));
              uses.push_back({index, use.Span, use.Minutes});
            },
            p, file.WithArchive);
      };
      if (!ScanReported(file, scan, reports)) continue;
      for (const UseRow& use : uses) list.Total += use.Minutes;
      list.Uses.insert(list.Uses.end(), uses.begin(), uses.end());
    }
  }
  // Being stable, it keeps equal spans in program and file order. Spans 5-9, 5-7, 3-8 become 3-8,
  // 5-7, 5-9.
  std::stable_sort(list.Uses.begin(), list.Uses.end(), [](const UseRow& a, const UseRow& b) {
    return a.Span.Start != b.Span.Start ? a.Span.Start < b.Span.Start : a.Span.Stop < b.Span.Stop;
  });
  return list;
}

}  // namespace kx::usage_report
