#pragma once
// The three reports of the command, as data that each output format writes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "usage_report/report_period.h"
#include "usage_report/use_span.h"

namespace kx::usage_report {

// The overview and the list of uses count what the program's reports count: a use that
// starts and stops within the period, whole. The rows per day, week or month split a use at
// midnight and count the part of it that lies within the period.
enum class CountingRule { WholeUses, SplitAtMidnight };

struct OverviewRow {
  std::string Program;
  std::int64_t Minutes = 0;
  std::int64_t Uses = 0;
  std::optional<std::int64_t> FirstStart;  // the earliest start of a counted use
  std::optional<std::int64_t> LastStop;    // the latest stop of a counted use
};

struct Overview {
  RequestedPeriod Period;
  std::vector<OverviewRow> Rows;  // largest total first
  OverviewRow Total;
};

enum class SplitUnit { Day, Week, Month };

struct SplitRow {
  DayNumber FirstDay = 0;             // the day, the Sunday of the week, the first of the month
  std::vector<std::int64_t> Minutes;  // one per program, in the report's order
  std::int64_t Total = 0;
};

struct SplitReport {
  RequestedPeriod Period;
  SplitUnit Unit = SplitUnit::Day;
  std::vector<std::string> Programs;
  std::vector<SplitRow> Rows;  // in time order; only those some use touched
  std::vector<std::int64_t> ProgramTotals;
  std::int64_t Total = 0;
};

struct UseRow {
  std::size_t Program = 0;  // in the list's programs: a row stays small, for long lists
  UseSpan Span;
  std::int32_t Minutes = 0;
};

struct UseList {
  RequestedPeriod Period;
  std::vector<std::string> Programs;
  std::vector<UseRow> Uses;  // in time order
  std::int64_t Total = 0;
};

}  // namespace kx::usage_report
