#pragma once
// The reports as one JSON document: the report's kind, its period, the counting rule, its
// rows and its total. Times are ISO 8601 local times, amounts whole minutes; an open end of
// the period is null.

#include <ostream>

#include "usage_report/report_data.h"

namespace kx::usage_report {

void WriteJson(const Overview& overview, std::ostream& out);
void WriteJson(const SplitReport& report, std::ostream& out);
void WriteJson(const UseList& list, std::ostream& out);

}  // namespace kx::usage_report
