#include "usage_report/use_list.h"

#include <algorithm>

namespace kx::usage_report {

UseList BuildUseList(const std::vector<ProgramData>& programs, const RequestedPeriod& period,
                     std::vector<FileReport>& reports) {
  UseList list;
  list.Period = period;
  for (const ProgramData& program : programs) {
    const std::size_t index = list.Programs.size();
    list.Programs.push_back(program.Name);
    for (const ProgramFile& file : program.Files) {
      std::vector<UseRow> uses;
      const auto scan = [&](platform::DriveC& drive, std::string_view name, FileProblems& p) {
        std::int32_t sum = 0;  // a file the reports cannot total is not listed either
        ScanCountedRecords(
            drive, name, period.Days(),
            [&](const CountedRecord& r) {
              sum = AddMinutes(sum, r.Minutes);
              uses.push_back({index, SpanOf(r.Record, r.Days), r.Minutes});
            },
            p, file.WithArchive);
      };
      if (!ScanReported(file, scan, reports)) continue;
      for (const UseRow& use : uses) list.Total += use.Minutes;
      list.Uses.insert(list.Uses.end(), uses.begin(), uses.end());
    }
  }
  std::stable_sort(list.Uses.begin(), list.Uses.end(), [](const UseRow& a, const UseRow& b) {
    return a.Span.Start != b.Span.Start ? a.Span.Start < b.Span.Start : a.Span.Stop < b.Span.Stop;
  });
  return list;
}

}  // namespace kx::usage_report
