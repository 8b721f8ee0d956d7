#pragma once
// Time per day, week or month: each use is split at midnight between the days it touches
// and only its part within the period counts, so that the rows add up to the time used in
// the period. A use whose stop is not after its start counts on the day it starts.

#include <vector>

#include "usage_report/data_sources.h"
#include "usage_report/file_reports.h"
#include "usage_report/report_data.h"

namespace kx::usage_report {

SplitReport BuildSplitReport(const std::vector<ProgramData>& programs,
                             const RequestedPeriod& period, SplitUnit unit, CountingRule rule,
                             std::vector<FileReport>& reports);

}  // namespace kx::usage_report
