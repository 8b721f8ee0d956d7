#pragma once
// Runs kronalyx-report's command in the test process, with today's date as given.

#include <sstream>
#include <string>
#include <vector>

#include "dates/date_arith.h"
#include "usage_report/report_command.h"

namespace kx::testing {

struct ReportRun {
  int Status = -1;
  std::string Out, Err;
};

inline ReportRun RunReport(std::vector<std::string> args,
                           DayNumber today = DayNumberOf(12, 21, 1996)) {
  std::string name = "kronalyx-report";
  std::vector<char*> argv{name.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  ReportRun run;
  run.Status = usage_report::RunReportCommand(static_cast<int>(argv.size() - 1), argv.data(), today,
                                              out, err);
  run.Out = out.str();
  run.Err = err.str();
  return run;
}

}  // namespace kx::testing
