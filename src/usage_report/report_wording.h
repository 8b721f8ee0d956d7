#pragma once
// The words that every output format uses for a report's period, its counting rule and its
// rows.

#include <string>

#include "usage_report/report_data.h"

namespace kx::usage_report {

// "from 12-01-1996 to 12-31-1996", "over all dates", "from 12-01-1996 on", "up to ...".
std::string PeriodText(const RequestedPeriod& period);
// The sentence that says how uses were counted.
std::string RuleText(CountingRule rule, bool split = false);
// The short name of the rule in CSV and JSON: "within-period" or "whole-uses".
std::string RuleName(CountingRule rule);
// "day", "week" or "month".
std::string UnitName(SplitUnit unit);
// A row's label: 12-01-1996 (day, or the Sunday of a week), 12-1996 (month).
std::string RowLabel(SplitUnit unit, DayNumber firstDay);
// The same in ISO 8601: 1996-12-01, 1996-12.
std::string IsoRowLabel(SplitUnit unit, DayNumber firstDay);

}  // namespace kx::usage_report
