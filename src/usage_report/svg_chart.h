#pragma once
// The rows per day, week or month as a chart: one bar per row on a time axis, stacked per
// program, with the hours on the side, a legend that gives each program's total, and text
// kept as text. It reads on a screen and printed on A4.

#include <ostream>
#include <string>

#include "usage_report/report_data.h"

namespace kx::usage_report {

// The <svg> element alone, for a page to hold.
std::string SvgChart(const SplitReport& report);
// A standalone SVG document.
void WriteSvg(const SplitReport& report, std::ostream& out);

}  // namespace kx::usage_report
