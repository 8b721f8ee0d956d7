#pragma once
// Charts in the text output, for a person at a terminal: a bar per row of the report per
// day, week or month, scaled to the largest row, and for the list of uses a strip of the
// period, one line a day and a cell per half hour. Drawn with block characters in a UTF-8
// locale and with # otherwise; coloured per program only on a terminal that takes colour.

#include <ostream>

#include "usage_report/report_data.h"

namespace kx::usage_report {

struct ChartLook {
  bool Utf8 = true;
  bool Colour = false;
};

// From the locale and NO_COLOR (and TERM); colour only when the output is a terminal.
ChartLook ChartLookFromEnvironment(bool outIsTerminal);

void WriteTextChart(const SplitReport& report, const ChartLook& look, std::ostream& out);
void WriteTextChart(const UseList& list, const ChartLook& look, std::ostream& out);

}  // namespace kx::usage_report
