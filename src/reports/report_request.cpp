#include "reports/report_request.h"

#include "dates/date_arith.h"
#include "dialogs/program_dates.h"
#include "dialogs/session.h"
#include "reports/recovery.h"

namespace kx::inline reports {

ReportRequest ChosenReport(const AppState& app) {
  return {app.SelectedFile, app.StartDate, app.EndDate};
}

ReportPeriod PeriodOf(Session& session, const ReportRequest& request) {
  const DayNumber firstDay =
      RunStep(session, [&] { return Date2Julian(session, request.StartDate); });
  const DayNumber lastDay = RunStep(session, [&] { return Date2Julian(session, request.EndDate); });
  return {firstDay, lastDay};
}

}  // namespace kx::inline reports
