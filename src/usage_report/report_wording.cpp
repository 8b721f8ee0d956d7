/*
 * Turns periods, counting rules, units and row days into text, with no state of its own, so that
 * equal input reads the same in each output.
 */
#include "usage_report/report_wording.h"

#include "dates/calendar_units.h"

namespace kx::usage_report {

std::string PeriodText(const RequestedPeriod& period) {
  // Both flags together come first; the branches for one flag would print the other, open end as a
  // date.
  if (period.OpenStart && period.OpenEnd) return "over all dates";
  if (period.OpenStart) return "up to " + Julian2Date(period.Last);
  if (period.OpenEnd) return "from " + Julian2Date(period.First) + " on";
  return "from " + Julian2Date(period.First) + " to " + Julian2Date(period.Last);
}

std::string RuleText(CountingRule rule, bool split) {
  if (rule == CountingRule::WholeUses)
    return split ? "Counting: uses that start and stop within the period, whole, as in "
                   "Kronalyx, split at midnight."
                 : "Counting: uses that start and stop within the period, whole, as in Kronalyx.";
  return split ? "Counting: uses split at midnight; each day gets its time within the period."
               : "Counting: the time of each use within the period.";
}

std::string RuleName(CountingRule rule) {
  return rule == CountingRule::WholeUses ? "whole-uses" : "within-period";
}

std::string UnitName(SplitUnit unit) {
  switch (unit) {
    case SplitUnit::Week:
      return "week";
    case SplitUnit::Month:
      return "month";
    case SplitUnit::Day:
      break;
  }
  return "day";
}

std::string RowLabel(SplitUnit unit, DayNumber firstDay) {
  const std::string date = DisplayDate(DateOf(firstDay));
  // Relies on two-digit months and days: "12-01-1996" gives "12-" and "1996", joined to "12-1996".
  return unit == SplitUnit::Month ? date.substr(0, 3) + date.substr(6) : date;
}

std::string IsoRowLabel(SplitUnit unit, DayNumber firstDay) {
  const std::string date = IsoDate(firstDay);
  // Drops the day from the end, "-01" of "1996-12-01", so the width of the year does not matter.
  return unit == SplitUnit::Month ? date.substr(0, date.size() - 3) : date;
}

}  // namespace kx::usage_report
