#pragma once
// The reports as CSV (RFC 4180: a header row, CR LF line ends, fields quoted where they must
// be). Times are ISO 8601 local times and amounts whole minutes. Only the rows are written,
// no total row, so that a sheet's sum counts every program once.

#include <ostream>

#include "usage_report/report_data.h"

namespace kx::usage_report {

void WriteCsv(const Overview& overview, std::ostream& out);
// One row per day, week or month, one column per program, then the row's total.
void WriteCsv(const SplitReport& report, std::ostream& out);
void WriteCsv(const UseList& list, std::ostream& out);

}  // namespace kx::usage_report
