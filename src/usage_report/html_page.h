#pragma once
// One page that a browser opens and prints as it is: the overview, the chart of the rows per
// day, week or month, and the list of uses, with the period and the counting in its heading.
// It holds no script and no font and fetches nothing: its style and its SVG are in the page.

#include <cstddef>
#include <ostream>

#include "usage_report/report_data.h"

namespace kx::usage_report {

// Above this many uses the page leaves the list out, and says so, to stay small.
inline constexpr std::size_t kMostListedUses = 2000;

void WriteHtml(const Overview& overview, const SplitReport& split, const UseList& uses,
               std::ostream& out);

}  // namespace kx::usage_report
