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
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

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

// The use a record of that day numbers gives in the period under WithinPeriod; nullopt when it
// does not count there.
inline std::optional<CountedUse> UseWithin(const UsageRecord& record, const RecordDayNumbers& days,
                                           const PeriodMoments& period) {
  const UseSpan span = SpanOf(record, days);
  const std::optional<std::int64_t> minutes = MinutesWithin(span, period);
  if (!minutes) return std::nullopt;
  return CountedUse{record, days, span, *minutes};
}

// The uses of bytes (whole records as stored) that count in the period under WithinPeriod,
// found and noted as ScanReadableRecords and UseWithin find them: acc.Take(const CountedUse&)
// for each, and acc returned. This runs for every record a report reads, so it works on the
// stored words with its state in locals, and a record's dates are looked up only when they
// change: start and stop apart, as a use mostly stops on the day it starts.
template <class Acc>
Acc FoldUsesWithin(std::string_view bytes, const PeriodMoments& period, Acc acc,
                   FileProblems& problems) {
  const std::size_t count = bytes.size() / kUsageRecordBytes;
  if (count == 0) return acc;
  // The two dates of a record are bytes 0-3 of its first eight and 0-1 of its last four.
  constexpr std::uint64_t kDatesLow = 0xFFFF0000FFFFFFFF;
  constexpr std::uint32_t kDatesHigh = 0xFFFF;
  const std::int64_t from = period.From, until = period.Until;
  const char* at = bytes.data();
  const char* const end = at + count * kUsageRecordBytes;
  std::uint64_t low = 0;
  std::uint32_t high = 0;
  std::memcpy(&low, at, sizeof low);
  std::memcpy(&high, at + sizeof low, sizeof high);
  // Unlike the first record's dates, so that its are looked up.
  std::uint64_t datesLow = ~low & kDatesLow;
  std::uint32_t datesHigh = ~high & kDatesHigh;
  std::uint32_t startDate = ~static_cast<std::uint32_t>(low);
  std::uint32_t stopDate = ~(static_cast<std::uint32_t>(low >> 48) | high << 16);
  DateFacts start, stop;
  // What the two dates give together.
  bool readable = false, real = false;
  std::int64_t dateGap = 0;  // the start's date order key less the stop's
  std::int64_t startBase = 0, stopBase = 0;
  RecordDayNumbers days;
  // Real dates whose uses, with real clocks, lie wholly inside the period or wholly outside it:
  // such a use counts whole or not at all, and it stops before it starts exactly when its
  // clock, as hour * 256 + minute, is less than its start's plus clockGap.
  bool plain = false, inside = false;
  std::int32_t clockGap = 0;
  std::int64_t leftOut = 0, backward = 0, unreal = 0;
  for (; at != end; at += kUsageRecordBytes) {
    std::memcpy(&low, at, sizeof low);
    std::memcpy(&high, at + sizeof low, sizeof high);
    if (((low & kDatesLow) ^ datesLow) | ((high & kDatesHigh) ^ datesHigh)) [[unlikely]] {
      datesLow = low & kDatesLow;
      datesHigh = high & kDatesHigh;
      const auto startNow = static_cast<std::uint32_t>(low);
      const std::uint32_t stopNow = static_cast<std::uint32_t>(low >> 48) | high << 16;
      if (startNow != startDate) {
        start = startNow == stopDate ? stop : FactsOfStoredDate(startNow);
        startDate = startNow;
      }
      if (stopNow != stopDate) {
        stop = stopNow == startDate ? start : FactsOfStoredDate(stopNow);
        stopDate = stopNow;
      }
      readable = start.Readable && stop.Readable;
      real = start.Real && stop.Real;
      dateGap = DateOrderKey(startDate) - DateOrderKey(stopDate);
      days = {start.Day, stop.Day};
      startBase = std::int64_t{start.Day} * kMinutesPerDay;
      stopBase = std::int64_t{stop.Day} * kMinutesPerDay;
      // A real clock lies within its date's day, and real dates in order have days in order.
      inside = startBase >= from && stopBase + kMinutesPerDay <= until;
      const bool outside = stopBase + kMinutesPerDay <= from || startBase >= until;
      plain = readable && real && (inside || outside);
      clockGap = dateGap == 0 ? 0 : dateGap > 0 ? 0x10000 : -0x10000;
    }
    const std::uint32_t startClock = static_cast<std::uint16_t>(low >> 32);
    const std::uint32_t stopClock = high >> 16;
    if (plain && RealnessCheck::ClocksReal(startClock | stopClock << 16)) [[likely]] {
      if (static_cast<std::int32_t>(stopClock) < static_cast<std::int32_t>(startClock) + clockGap)
          [[unlikely]] {
        ++backward;
        continue;
      }
      if (!inside) continue;
      const auto minuteOfDay = [](std::uint32_t clock) {
        return static_cast<std::int64_t>((clock >> 8) * 60 + (clock & 0xFF));
      };
      const UseSpan span{startBase + minuteOfDay(startClock), stopBase + minuteOfDay(stopClock)};
      acc.Take(CountedUse{StoredRecord(at), days, span, span.Stop - span.Start});
      continue;
    }
    if (!readable) {
      ++leftOut;
      continue;
    }
    // StopsBeforeStart, the dates' part of it kept.
    if (ClockOrderKey(stopClock) < ClockOrderKey(startClock) + dateGap) {
      ++backward;
      continue;
    }
    unreal += !(real && RealnessCheck::ClocksReal(startClock | stopClock << 16));
    using usage_detail::MinuteOfDay;
    const UseSpan span{startBase + MinuteOfDay(static_cast<std::int16_t>(startClock)),
                       stopBase + MinuteOfDay(static_cast<std::int16_t>(stopClock))};
    const std::optional<std::int64_t> minutes = MinutesWithin(span, period);
    if (!minutes) continue;
    acc.Take(CountedUse{StoredRecord(at), days, span, *minutes});
  }
  problems.LeftOut += leftOut;
  problems.Backward += backward;
  problems.Unreal += unreal;
  return acc;
}

// The uses of a data file that count in the period under WithinPeriod, as FoldUsesWithin
// takes them: acc.Take(const CountedUse&), and acc returned. Records are read and noted as
// ScanReadableRecords reads them, and fail as it fails.
template <class Acc>
Acc FoldFileUsesWithin(platform::DriveC& drive, std::string_view name,
                       const RequestedPeriod& period, Acc acc, FileProblems& problems,
                       bool withArchive = true) {
  const PeriodMoments moments(period);
  SharedDates shared;
  const auto each = [&](std::string_view bytes) {
    acc = FoldUsesWithin(bytes, moments, std::move(acc), problems);
  };
  const auto within = [&](const UsageRecord& r, const RecordDayNumbers& days) {
    if (const std::optional<CountedUse> use = UseWithin(r, days, moments)) acc.Take(*use);
  };
  const auto record = [&](const UsageRecord& stored) {
    TakeReadable(stored, shared, problems, within);
  };
  ScanStoredRecords(drive, name, each, record, problems, withArchive);
  return acc;
}

// Visits the uses of a data file that count in the period under the rule:
// visit(const CountedUse&). Records are read and noted as ScanCountedRecords (WholeUses) or
// ScanReadableRecords (WithinPeriod) reads them, and fail as it fails.
template <class Visit>
void ScanCountedUses(platform::DriveC& drive, std::string_view name, const RequestedPeriod& period,
                     CountingRule rule, Visit&& visit, FileProblems& problems,
                     bool withArchive = true) {
  if (rule == CountingRule::WholeUses) {
    CountedUse use;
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
  struct Visitor {
    std::remove_reference_t<Visit>* Each;
    void Take(const CountedUse& use) { (*Each)(use); }
  };
  FoldFileUsesWithin(drive, name, period, Visitor{&visit}, problems, withArchive);
}

}  // namespace kx::usage_report
