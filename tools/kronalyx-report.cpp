// kronalyx-report [OPTIONS] [NAME...]: the figures of the usage data files on standard
// output, for scripts, cron jobs and status bars; see --help.

#include <signal.h>
#include <unistd.h>

#include <iostream>

#include "usage_report/report_command.h"
#include "usage_report/report_period.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // A reader that went away (| head) is a report that could not be written: status 1, as
  // documented, rather than death by SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  return kx::usage_report::RunReportCommand(argc, argv, kx::usage_report::TodayFromClock(),
                                            std::cout, std::cerr, isatty(STDOUT_FILENO) == 1);
}
