#pragma once
// What a report reports on: a data file and a period, handed in by its caller.

#include <string>

#include "dialogs/app_state.h"
#include "usage/period_arithmetic.h"

namespace kx::inline reports {

struct ReportRequest {
  std::string SelectedFile;  // bare name, in the data directory
  std::string StartDate;     // MM-DD-YYYY, both days included
  std::string EndDate;
};

// The file and the period the user has chosen.
ReportRequest ChosenReport(const AppState& app);
// The period's day numbers, each date read as a step of the running report.
ReportPeriod PeriodOf(const ReportRequest& request);

}  // namespace kx::inline reports
