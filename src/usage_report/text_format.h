#pragma once
// The reports as aligned columns, readable in an 80-column terminal: a heading that gives
// the period and the counting rule, the rows, then a total row.

#include <memory>
#include <ostream>

#include "usage_report/report_data.h"
#include "usage_report/use_stream.h"

namespace kx::usage_report {

void WriteText(const Overview& overview, std::ostream& out);
// Rows per day, week or month; with more programs than 80 columns hold, the table comes in
// blocks of columns, the total column in the last.
void WriteText(const SplitReport& report, std::ostream& out);
void WriteText(const UseList& list, std::ostream& out);
// The use list a row at a time, as WriteText writes it.
std::unique_ptr<UseSink> TextUseWriter(std::ostream& out);

}  // namespace kx::usage_report
