#pragma once
// The reports as one JSON document: the report's kind, its period, the counting rule, its
// rows and its total. Times are ISO 8601 local times, amounts whole minutes; an open end of
// the period is null.

#include <memory>
#include <ostream>

#include "usage_report/report_data.h"
#include "usage_report/use_stream.h"

namespace kx::usage_report {

void WriteJson(const Overview& overview, std::ostream& out);
void WriteJson(const SplitReport& report, std::ostream& out);
void WriteJson(const UseList& list, std::ostream& out);
// The use list a use at a time: the document WriteJson writes, byte for byte, without holding
// it.
std::unique_ptr<UseSink> JsonUseWriter(std::ostream& out);

}  // namespace kx::usage_report
