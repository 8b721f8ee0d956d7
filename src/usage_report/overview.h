#pragma once
// The overview: one row per program with its total, its count of uses and its first and
// last use in the period, counted as the program's Simple Total counts.

#include <vector>

#include "usage_report/data_sources.h"
#include "usage_report/file_reports.h"
#include "usage_report/report_data.h"

namespace kx::usage_report {

Overview BuildOverview(const std::vector<ProgramData>& programs, const RequestedPeriod& period,
                       CountingRule rule, std::vector<FileReport>& reports);

}  // namespace kx::usage_report
