#pragma once
// The reports as CSV (RFC 4180: a header row, CR LF line ends, fields quoted where they must
// be). Times are ISO 8601 local times and amounts whole minutes. Only the rows are written,
// no total row, so that a sheet's sum counts every program once.

#include <memory>
#include <ostream>

#include "usage_report/report_data.h"
#include "usage_report/use_stream.h"

namespace kx::usage_report {

void WriteCsv(const Overview& overview, std::ostream& out);
// One row per day, week or month, one column per program, then the row's total.
void WriteCsv(const SplitReport& report, std::ostream& out);
void WriteCsv(const UseList& list, std::ostream& out);
// The use list a row at a time, as WriteCsv writes it.
std::unique_ptr<UseSink> CsvUseWriter(std::ostream& out);

}  // namespace kx::usage_report
