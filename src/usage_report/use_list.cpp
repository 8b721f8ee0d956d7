#include "usage_report/use_list.h"

#include <algorithm>

namespace kx::usage_report {

namespace {

class CountedUses : public RecordSink {
 public:
  CountedUses(const ReportPeriod& period, const std::string& program)
      : First(period.First), Last(period.Last), Program(program) {}

  void Take(const std::uint8_t* bytes, const RecordDayNumbers& days) override {
    if (!InPeriod(days.StartDay, days.StopDay, First, Last)) return;
    const std::int32_t minutes = IntervalMinutes(bytes, days);
    Sum = AddMinutes(Sum, minutes);  // a file the reports cannot total is not listed either
    Uses.push_back({Program, SpanOf(bytes, days), minutes});
  }

  std::vector<UseRow> Uses;

 private:
  DayNumber First, Last;
  const std::string& Program;
  std::int32_t Sum = 0;
};

}  // namespace

UseList BuildUseList(const std::vector<ProgramData>& programs, const ReportPeriod& period,
                     std::vector<FileReport>& reports) {
  UseList list;
  list.Period = period;
  for (const ProgramData& program : programs) {
    for (const ProgramFile& file : program.Files) {
      CountedUses uses(period, program.Name);
      if (!ScanReported(file, uses, reports)) continue;
      for (UseRow& use : uses.Uses) {
        list.Total += use.Minutes;
        list.Uses.push_back(std::move(use));
      }
    }
  }
  std::stable_sort(list.Uses.begin(), list.Uses.end(), [](const UseRow& a, const UseRow& b) {
    return a.Span.Start != b.Span.Start ? a.Span.Start < b.Span.Start : a.Span.Stop < b.Span.Stop;
  });
  return list;
}

}  // namespace kx::usage_report
