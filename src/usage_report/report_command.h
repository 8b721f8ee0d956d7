#pragma once
// kronalyx-report: the figures of the usage data files for scripts, on standard output;
// messages on standard error.

#include <ostream>

#include "dates/date_arith.h"

namespace kx::usage_report {

// Runs the command line against the drives it names, with today's date as given. Returns
// the exit status: 0 when everything was counted, 1 when the report was written but
// something was left out (or it could not be written), 2 for a bad command line. The charts
// of --chart are coloured only when out is a terminal.
int RunReportCommand(int argc, char** argv, DayNumber today, std::ostream& out, std::ostream& err,
                     bool outIsTerminal = false);

}  // namespace kx::usage_report
