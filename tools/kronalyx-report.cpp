// kronalyx-report [OPTIONS] [NAME...]: the figures of the usage data files on standard
// output, for scripts, cron jobs and status bars; see --help.

#include <unistd.h>

#include <iostream>

#include "usage_report/report_command.h"
#include "usage_report/report_period.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return kx::usage_report::RunReportCommand(argc, argv, kx::usage_report::TodayFromClock(),
                                            std::cout, std::cerr, isatty(STDOUT_FILENO) == 1);
}
