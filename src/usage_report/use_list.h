#pragma once
// Every use of the period, as the program's Detailed Report counts them (whole, starting and
// stopping within the period), with the year, in time order across the programs.

#include <vector>

#include "usage_report/data_sources.h"
#include "usage_report/file_reports.h"
#include "usage_report/report_data.h"

namespace kx::usage_report {

UseList BuildUseList(const std::vector<ProgramData>& programs, const RequestedPeriod& period,
                     CountingRule rule, std::vector<FileReport>& reports);

}  // namespace kx::usage_report
