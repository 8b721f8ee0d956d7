#pragma once
// The three reports of the command, as data that each output format writes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "usage/midnight_split.h"
#include "usage/use_span.h"
#include "usage_report/report_period.h"

namespace kx::usage_report {

// How a use counts in a period: for its minutes within it (the command's default), or whole
// and only when it starts and stops within it, as the program's reports count (--count
// whole). usage_report/counted_uses.h applies it; the rows per day, week or month split the
// counted time at midnight either way.
enum class CountingRule { WithinPeriod, WholeUses };

struct OverviewRow {
  std::string Program;
  std::int64_t Minutes = 0;
  std::int64_t Uses = 0;
  std::optional<std::int64_t> FirstStart;  // the earliest start of a counted use
  std::optional<std::int64_t> LastStop;    // the latest stop of a counted use
};

struct Overview {
  RequestedPeriod Period;
  CountingRule Rule = CountingRule::WithinPeriod;
  std::vector<OverviewRow> Rows;  // largest total first
  OverviewRow Total;
};

struct SplitRow {
  DayNumber FirstDay = 0;             // the day, the Sunday of the week, the first of the month
  std::vector<std::int64_t> Minutes;  // one per program, in the report's order
  std::int64_t Total = 0;
};

struct SplitReport {
  RequestedPeriod Period;
  CountingRule Rule = CountingRule::WithinPeriod;
  SplitUnit Unit = SplitUnit::Day;
  std::vector<std::string> Programs;
  std::vector<SplitRow> Rows;  // in time order; only those some use touched
  std::vector<std::int64_t> ProgramTotals;
  std::int64_t Total = 0;
};

struct UseRow {
  std::size_t Program = 0;   // in the list's programs: a row stays small, for long lists
  UseSpan Span;              // its real start and stop
  std::int64_t Minutes = 0;  // what counts in the period
};

struct UseList {
  RequestedPeriod Period;
  CountingRule Rule = CountingRule::WithinPeriod;
  std::vector<std::string> Programs;
  std::vector<UseRow> Uses;  // in time order
  std::int64_t Total = 0;
};

}  // namespace kx::usage_report
