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

// A command line as main receives it; args must outlive it.
struct CommandLine {
  explicit CommandLine(std::vector<std::string>& args) {
    Argv.push_back(Name.data());
    for (std::string& arg : args) Argv.push_back(arg.data());
    Argv.push_back(nullptr);
  }
  int Argc() const { return static_cast<int>(Argv.size() - 1); }
  std::string Name = "kronalyx-report";
  std::vector<char*> Argv;
};

inline ReportRun RunReport(std::vector<std::string> args,
                           DayNumber today = DayNumberOf(12, 21, 1996)) {
  CommandLine line(args);
  std::ostringstream out, err;
  ReportRun run;
  run.Status = usage_report::RunReportCommand(line.Argc(), line.Argv.data(), today, out, err);
  run.Out = out.str();
  run.Err = err.str();
  return run;
}

}  // namespace kx::testing
