/*
 * Adds up the minutes of a period's uses and shows the total in a box sized to its first line.
 * SimpleTotal runs the reading inside RunReport, so an exit from the error box unwinds to there
 * and comes back as Completed 0. ShowSimpleTotal then returns without opening its window.
 */
#include "reports/simple_total.h"

#include "dates/date_arith.h"
#include "dialogs/app_state.h"
#include "dialogs/dialog_parts.h"
#include "dialogs/keyboard_flush.h"
#include "platform/pc.h"
#include "reports/recovery.h"
#include "toolkit/window.h"
#include "usage/record_reader.h"
#include "usage/report_texts.h"

namespace kx::inline reports {

namespace {

std::int32_t SumOfPeriod(const ReportRequest& request) {
  UsageFile file = RunStep([&] { return OpenUsageFile(Pc().Drive, request.SelectedFile); });
  const ReportPeriod period = PeriodOf(request);
  std::int32_t sum = 0;
  // sum changes only after AddMinutes has returned, so a failed addition leaves the earlier total
  // intact for another try.
  VisitCountedRecords(
      file, period, [&](const CountedRecord& counted) { sum = AddMinutes(sum, counted.Minutes); },
      RecordStep{});
  file.Close();
  return sum;
}

}  // namespace

SimpleTotalResult SimpleTotal(const ReportRequest& request) {
  SimpleTotalResult result;
  const bool completed = RunReport([&] {
    const HoursAndMinutes total = SplitMinutes(SumOfPeriod(request));
    result.HoursText = NumberText(total.Hours);
    result.MinutesText = NumberText(total.Minutes);
  });
  if (!completed) result.Completed = 0;
  return result;
}

void ShowSimpleTotal(const ReportRequest& request) {
  FlushKeyboard();
  const SimpleTotalResult result = SimpleTotal(request);
  if (result.Completed != -1) return;
  const std::string firstLine = "Report on " + request.SelectedFile + " for " +
                                ShortDate(request.StartDate) + " to " + ShortDate(request.EndDate);
  constexpr int kLeft = 15;
  // The text starts at column 17: a line of 40 characters ends at 56 and right becomes 58.
  const int right = kLeft + 3 + static_cast<int>(firstLine.size());
  InitWindows();
  OpenWindow(1, DialogWindow({11, kLeft, 14, right}, 0));
  // Centres the 6 characters of "< OK >": with right at 58 this is (58 - 15 - 6) / 2 + 15 = 33.
  const int buttonColumn = (right - kLeft - 6) / 2 + kLeft;
  DrawButtonBar(13, kLeft, right, buttonColumn, "< OK >");
  SetNormalColors();
  SetCursor(11, 17);
  WriteText(firstLine);
  SetCursor(12, 17);
  WriteText("Total time = " + result.HoursText + " hours " + result.MinutesText + " minutes");
  // Keys typed while the file was read must not close the box unseen.
  FlushKeyboard();
  WaitForOk(buttonColumn);
  CloseWindow(1);
}

}  // namespace kx::inline reports
