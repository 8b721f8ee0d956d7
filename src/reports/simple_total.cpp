#include "reports/simple_total.h"

#include "dates/date_arith.h"
#include "platform/pc.h"
#include "reports/recovery.h"
#include "shell/app_state.h"
#include "shell/dialogs.h"
#include "shell/startup.h"
#include "toolkit/window.h"
#include "usage/usage_file.h"

namespace kx {

namespace {

std::int32_t SumOfPeriod() {
  UsageFile file = RunStep([] { return OpenUsageFile(App().SelectedFile); });
  const DayNumber firstDay = RunStep([] { return Date2Julian(App().StartDate); });
  const DayNumber lastDay = RunStep([] { return Date2Julian(App().EndDate); });
  std::int32_t sum = 0;
  for (std::int16_t n = 1; n <= file.RecordCount(); ++n) {
    sum = RunStep([&] { return AddMinutes(sum, CountedMinutes(file, n, firstDay, lastDay)); });
  }
  file.Close();
  return sum;
}

}  // namespace

SimpleTotalResult SimpleTotal() {
  SimpleTotalResult result;
  const bool completed = RunReport([&] {
    const HoursAndMinutes total = SplitMinutes(SumOfPeriod());
    result.HoursText = NumberText(total.Hours);
    result.MinutesText = NumberText(total.Minutes);
  });
  if (!completed) result.Completed = 0;
  return result;
}

void ShowSimpleTotal() {
  FlushKeyboard();
  const SimpleTotalResult result = SimpleTotal();
  if (result.Completed != -1) return;
  const AppState& app = App();
  const std::string firstLine = "Report on " + app.SelectedFile + " for " +
                                ShortDate(app.StartDate) + " to " + ShortDate(app.EndDate);
  constexpr int kLeft = 15;
  const int right = kLeft + 3 + static_cast<int>(firstLine.size());
  InitWindows();
  OpenWindow(1, 11, kLeft, 14, right, 0, 0, app.Colors.AccentInk, 7, 15, 0, 0, 0, 0, 2, "");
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

}  // namespace kx
