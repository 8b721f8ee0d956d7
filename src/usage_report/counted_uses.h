#pragma once
// The one place where a report decides which uses count in its period, and for how many
// minutes, under its counting rule. Every report and every output format takes its figures
// from here.
//
// WithinPeriod (the command's own rule): a use counts for its minutes within the period,
// whatever its ends; one that touches the period without lasting a minute there counts as a
// use of no minutes. WholeUses (Kronalyx's rule, its Simple Total and Detailed Report): a use
// counts, whole, only when it starts and stops within the period.

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "usage/use_span.h"
#include "usage_report/record_scan.h"
#include "usage_report/report_data.h"
#include "usage_report/report_period.h"

namespace kx::usage_report {

struct CountedUse {
  UsageRecord Record;
  RecordDayNumbers Days;
  UseSpan Span;              // its real start and stop
  std::int64_t Minutes = 0;  // what counts in the period
};

// A period as moments: from its first minute up to, not including, the minute after it. An
// open end's day lies far past any moment a record can give.
struct PeriodMoments {
  explicit PeriodMoments(const RequestedPeriod& period)
      : From(std::int64_t{period.First} * kMinutesPerDay),
        Until((std::int64_t{period.Last} + 1) * kMinutesPerDay) {}
  std::int64_t From, Until;
};

// The minutes of span within the period; nullopt when the use does not touch it.
inline std::optional<std::int64_t> MinutesWithin(const UseSpan& span, const PeriodMoments& period) {
  const std::int64_t start = std::max(span.Start, period.From);
  const std::int64_t stop = std::min(span.Stop, period.Until);
  if (start < stop) return stop - start;
  if (span.Start == span.Stop && span.Start >= period.From && span.Start < period.Until) return 0;
  return std::nullopt;
}
inline std::optional<std::int64_t> MinutesWithin(const UseSpan& span,
                                                 const RequestedPeriod& period) {
  return MinutesWithin(span, PeriodMoments(period));
}

// Visits the uses of a data file that count in the period under the rule:
// visit(const CountedUse&). Records are read and noted as ScanCountedRecords reads them, and
// fail as it fails.
template <class Visit>
void ScanCountedUses(platform::DriveC& drive, std::string_view name, const RequestedPeriod& period,
                     CountingRule rule, Visit&& visit, FileProblems& problems,
                     bool withArchive = true) {
  CountedUse use;
  if (rule == CountingRule::WholeUses) {
    ScanCountedRecords(
        drive, name, period.Days(),
        [&](const CountedRecord& r) {
          use.Record = r.Record;
          use.Days = r.Days;
          use.Span = SpanOf(r.Record, r.Days);
          use.Minutes = r.Minutes;
          visit(std::as_const(use));
        },
        problems, withArchive);
    return;
  }
  const PeriodMoments moments(period);
  ScanReadableRecords(
      drive, name,
      [&](const UsageRecord& record, const RecordDayNumbers& days) __attribute__((always_inline)) {
        // A fresh use each time, so that what a visit does not read is not stored.
        const UseSpan span = SpanOf(record, days);
        const std::optional<std::int64_t> minutes = MinutesWithin(span, moments);
        if (!minutes) return;
        visit(CountedUse{record, days, span, *minutes});
      },
      problems, withArchive);
}

}  // namespace kx::usage_report
