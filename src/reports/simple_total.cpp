#include "reports/simple_total.h"

#include "dates/date_arith.h"
#include "dialogs/app_state.h"
#include "dialogs/dialog_parts.h"
#include "dialogs/keyboard_flush.h"
#include "dialogs/session.h"
#include "platform/pc.h"
#include "reports/recovery.h"
#include "toolkit/window.h"
#include "usage/record_reader.h"
#include "usage/report_texts.h"

namespace kx::inline reports {

namespace {

std::int32_t SumOfPeriod(Session& session, const ReportRequest& request) {
  UsageFile file = RunStep(
      session, [&] { return OpenUsageFile(session.Pc.Machine.Drive, request.SelectedFile); });
  const ReportPeriod period = PeriodOf(session, request);
  std::int32_t sum = 0;
  VisitCountedRecords(
      file, period, [&](const CountedRecord& counted) { sum = AddMinutes(sum, counted.Minutes); },
      RecordStep{session});
  file.Close();
  return sum;
}

}  // namespace

SimpleTotalResult SimpleTotal(Session& session, const ReportRequest& request) {
  SimpleTotalResult result;
  const bool completed = RunReport(session, [&] {
    const HoursAndMinutes total = SplitMinutes(SumOfPeriod(session, request));
    result.HoursText = NumberText(total.Hours);
    result.MinutesText = NumberText(total.Minutes);
  });
  if (!completed) result.Completed = 0;
  return result;
}

void ShowSimpleTotal(Session& session, const ReportRequest& request) {
  FlushKeyboard(session);
  const SimpleTotalResult result = SimpleTotal(session, request);
  if (result.Completed != -1) return;
  const std::string firstLine = "Report on " + request.SelectedFile + " for " +
                                ShortDate(request.StartDate) + " to " + ShortDate(request.EndDate);
  constexpr int kLeft = 15;
  const int right = kLeft + 3 + static_cast<int>(firstLine.size());
  InitWindows(session);
  OpenWindow(session, 1, DialogWindow(session, {11, kLeft, 14, right}, 0));
  const int buttonColumn = (right - kLeft - 6) / 2 + kLeft;
  DrawButtonBar(session, 13, kLeft, right, buttonColumn, "< OK >");
  SetNormalColors(session);
  session.Pc.SetCursor(11, 17);
  session.Pc.WriteText(firstLine);
  session.Pc.SetCursor(12, 17);
  session.Pc.WriteText("Total time = " + result.HoursText + " hours " + result.MinutesText +
                       " minutes");
  // Keys typed while the file was read must not close the box unseen.
  FlushKeyboard(session);
  WaitForOk(session, buttonColumn);
  CloseWindow(session, 1);
}

}  // namespace kx::inline reports
