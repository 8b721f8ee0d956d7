/*
 * Copies the chosen file and dates into a request and turns a request's dates into day numbers,
 * each in its own step so a retry repeats only that date.
 */
#include "reports/report_request.h"

#include "dates/date_arith.h"
#include "dialogs/program_dates.h"
#include "reports/recovery.h"

namespace kx::inline reports {

ReportRequest ChosenReport(const AppState& app) {
  return {app.SelectedFile, app.StartDate, app.EndDate};
}

ReportPeriod PeriodOf(const ReportRequest& request) {
  const DayNumber firstDay = RunStep([&] { return Date2Julian(request.StartDate); });
  const DayNumber lastDay = RunStep([&] { return Date2Julian(request.EndDate); });
  return {firstDay, lastDay};
}

}  // namespace kx::inline reports
