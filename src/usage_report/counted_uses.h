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
#include <bit>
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

namespace counted_uses_detail {

// A stored little-endian number of the record at bytes.
template <class Number>
Number StoredNumber(const char* bytes) {
  Number n;
  std::memcpy(&n, bytes, sizeof n);
  if constexpr (std::endian::native == std::endian::big) {
    if constexpr (sizeof n == 2) n = static_cast<Number>(__builtin_bswap16(n));
    if constexpr (sizeof n == 4) n = __builtin_bswap32(n);
  }
  return n;
}

// The two dates of a run of records and what they give together; a date that stays from one
// run to the next is not looked up again.
struct DatePair {
  DatePair(std::uint32_t start, std::uint32_t stop);
  void Take(std::uint32_t start, std::uint32_t stop);

  std::uint32_t StartDate = 0, StopDate = 0;  // as stored
  DateFacts Start, Stop;
  bool Readable = false, Real = false;
  std::int64_t DateGap = 0;  // the start's date order key less the stop's
  RecordDayNumbers Days;
  std::int64_t StartBase = 0, StopBase = 0;  // in minutes

 private:
  void Derive();
};

// The same in the period under WithinPeriod.
struct RunDates : DatePair {
  RunDates(std::uint32_t start, std::uint32_t stop, const PeriodMoments& period);
  void Take(std::uint32_t start, std::uint32_t stop, const PeriodMoments& period);

  // Real dates whose uses, with real clocks, lie wholly inside the period or wholly outside
  // it: such a use counts whole or not at all, and it stops before it starts exactly when its
  // clock, as hour * 256 + minute, is less than its start's plus ClockGap.
  enum class Kind : std::uint8_t { Odd, Outside, Inside } Run = Kind::Odd;
  std::int32_t ClockGap = 0;

 private:
  void Classify(const PeriodMoments& period);
};

// The same under WholeUses: a use counts, whole, when both its dates lie in the period.
struct WholeRunDates : DatePair {
  WholeRunDates(std::uint32_t start, std::uint32_t stop, const ReportPeriod& period);
  void Take(std::uint32_t start, std::uint32_t stop, const ReportPeriod& period);

  std::int32_t DayMinutes = 0;  // from the start's day to the stop's, when Inside
  // Outside: dates that can be read and lie outside the period, whose records are passed over
  // unnoted. Inside: real dates in the period whose uses, with real clocks, fit 32 bits; they
  // stop before they start as RunDates tells.
  enum class Kind : std::uint8_t { Odd, Outside, Inside } Run = Kind::Odd;
  std::int32_t ClockGap = 0;

 private:
  void Classify(const ReportPeriod& period);
};

// hour * 60 + minute of a real clock stored as hour * 256 + minute.
inline std::int32_t RealMinuteOfDay(std::uint32_t clock) {
  return static_cast<std::int32_t>((clock >> 8) * 60 + (clock & 0xFF));
}

// What a file's records held besides uses.
struct Tally {
  std::int64_t LeftOut = 0, Backward = 0, Unreal = 0;
};

struct SpanWithin {
  UseSpan Span;
  std::int64_t Minutes = 0;
  bool Counts = false;
};

// A record of those dates that is not plain, as TakeReadable and UseWithin take it:
// noted in tally, and its use when it counts.
SpanWithin OddUse(const RunDates& dates, std::uint32_t startClock, std::uint32_t stopClock,
                  const PeriodMoments& period, Tally& tally);

// The same for WholeUses, as ScanCountedRecords takes the record; throws for a use too long
// for 32-bit minutes.
SpanWithin OddWholeUse(const WholeRunDates& dates, std::uint32_t startClock,
                       std::uint32_t stopClock, Tally& tally);

}  // namespace counted_uses_detail

// The uses of bytes (whole records as stored) that count in the period under WithinPeriod,
// found and noted as TakeReadable and UseWithin find them: acc.Take(const CountedUse&)
// for each, and acc returned. This runs for every record a report reads, so it works on the
// stored numbers with the state of a plain record in locals, looks a record's dates up only
// when they change, and leaves every other record to OddUse.
template <class Acc>
Acc FoldUsesWithin(std::string_view bytes, const PeriodMoments& period, Acc acc,
                   FileProblems& problems) {
  using namespace counted_uses_detail;
  const std::size_t count = bytes.size() / kUsageRecordBytes;
  if (count == 0) return acc;
  const char* at = bytes.data();
  const char* const end = at + count * kUsageRecordBytes;
  std::uint32_t startDate = StoredNumber<std::uint32_t>(at);
  std::uint32_t stopDate = StoredNumber<std::uint32_t>(at + 6);
  RunDates dates(startDate, stopDate, period);
  RunDates::Kind run = dates.Run;
  std::int32_t clockGap = dates.ClockGap;
  std::int64_t startBase = dates.StartBase, stopBase = dates.StopBase;
  RecordDayNumbers days = dates.Days;
  Tally tally;
  for (; at != end; at += kUsageRecordBytes) {
    const auto startNow = StoredNumber<std::uint32_t>(at);
    const auto stopNow = StoredNumber<std::uint32_t>(at + 6);
    if ((startNow ^ startDate) | (stopNow ^ stopDate)) [[unlikely]] {
      dates.Take(startNow, stopNow, period);
      startDate = startNow;
      stopDate = stopNow;
      run = dates.Run;
      clockGap = dates.ClockGap;
      startBase = dates.StartBase;
      stopBase = dates.StopBase;
      days = dates.Days;
    }
    const std::uint32_t startClock = StoredNumber<std::uint16_t>(at + 4);
    const std::uint32_t stopClock = StoredNumber<std::uint16_t>(at + 10);
    if (run != RunDates::Kind::Odd && RealnessCheck::ClocksReal(startClock | stopClock << 16))
        [[likely]] {
      if (static_cast<std::int32_t>(stopClock) < static_cast<std::int32_t>(startClock) + clockGap)
          [[unlikely]] {
        ++tally.Backward;
        continue;
      }
      if (run == RunDates::Kind::Outside) continue;
      const UseSpan span{startBase + RealMinuteOfDay(startClock),
                         stopBase + RealMinuteOfDay(stopClock)};
      acc.Take(CountedUse{StoredRecord(at), days, span, span.Stop - span.Start});
      continue;
    }
    const SpanWithin odd = OddUse(dates, startClock, stopClock, period, tally);
    if (odd.Counts) acc.Take(CountedUse{StoredRecord(at), days, odd.Span, odd.Minutes});
  }
  problems.LeftOut += tally.LeftOut;
  problems.Backward += tally.Backward;
  problems.Unreal += tally.Unreal;
  return acc;
}

// The uses of a data file that count in the period under WithinPeriod, as FoldUsesWithin
// takes them: acc.Take(const CountedUse&), and acc returned. A file that took no lock is read
// through the reports' reader, a record at a time. Failures throw as ScanCountedRecords'.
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
  ScanStoredRecords(
      drive, name, each, [&](UsageFile& file) { VisitStoredRecords(file, record); }, problems,
      withArchive);
  return acc;
}

// The uses of bytes that count in the period under WholeUses, found and noted as
// ScanCountedRecords finds them: acc.Take(const CountedUse&) for each, and acc returned. The
// same loop as FoldUsesWithin's; a use too long for the reports' 32-bit minutes throws.
template <class Acc>
Acc FoldWholeUses(std::string_view bytes, const ReportPeriod& period, Acc acc,
                  FileProblems& problems) {
  using namespace counted_uses_detail;
  const std::size_t count = bytes.size() / kUsageRecordBytes;
  if (count == 0) return acc;
  const char* at = bytes.data();
  const char* const end = at + count * kUsageRecordBytes;
  std::uint32_t startDate = StoredNumber<std::uint32_t>(at);
  std::uint32_t stopDate = StoredNumber<std::uint32_t>(at + 6);
  WholeRunDates dates(startDate, stopDate, period);
  WholeRunDates::Kind run = dates.Run;
  std::int32_t clockGap = dates.ClockGap;
  std::int64_t startBase = dates.StartBase, stopBase = dates.StopBase;
  std::int32_t dayMinutes = dates.DayMinutes;
  RecordDayNumbers days = dates.Days;
  Tally tally;
  for (; at != end; at += kUsageRecordBytes) {
    const auto startNow = StoredNumber<std::uint32_t>(at);
    const auto stopNow = StoredNumber<std::uint32_t>(at + 6);
    if ((startNow ^ startDate) | (stopNow ^ stopDate)) [[unlikely]] {
      dates.Take(startNow, stopNow, period);
      startDate = startNow;
      stopDate = stopNow;
      run = dates.Run;
      clockGap = dates.ClockGap;
      startBase = dates.StartBase;
      stopBase = dates.StopBase;
      dayMinutes = dates.DayMinutes;
      days = dates.Days;
    }
    if (run == WholeRunDates::Kind::Outside) continue;
    const std::uint32_t startClock = StoredNumber<std::uint16_t>(at + 4);
    const std::uint32_t stopClock = StoredNumber<std::uint16_t>(at + 10);
    if (run == WholeRunDates::Kind::Inside &&
        RealnessCheck::ClocksReal(startClock | stopClock << 16)) [[likely]] {
      if (static_cast<std::int32_t>(stopClock) < static_cast<std::int32_t>(startClock) + clockGap)
          [[unlikely]] {
        ++tally.Backward;
        continue;
      }
      const std::int32_t startMinute = RealMinuteOfDay(startClock);
      const std::int32_t stopMinute = RealMinuteOfDay(stopClock);
      const UseSpan span{startBase + startMinute, stopBase + stopMinute};
      acc.Take(CountedUse{StoredRecord(at), days, span, dayMinutes + stopMinute - startMinute});
      continue;
    }
    const SpanWithin odd = OddWholeUse(dates, startClock, stopClock, tally);
    if (odd.Counts) acc.Take(CountedUse{StoredRecord(at), days, odd.Span, odd.Minutes});
  }
  problems.LeftOut += tally.LeftOut;
  problems.Backward += tally.Backward;
  problems.Unreal += tally.Unreal;
  return acc;
}

// The uses of a data file that count in the period under WholeUses, as FoldWholeUses takes
// them: acc.Take(const CountedUse&), and acc returned. Records are read and noted as
// ScanCountedRecords reads them, and fail as it fails.
template <class Acc>
Acc FoldFileWholeUses(platform::DriveC& drive, std::string_view name, const RequestedPeriod& period,
                      Acc acc, FileProblems& problems, bool withArchive = true) {
  const ReportPeriod days = period.Days();
  RealnessCheck check;
  const auto visit = [&](const CountedRecord& r) {
    acc.Take(CountedUse{r.Record, r.Days, SpanOf(r.Record, r.Days), r.Minutes});
  };
  const auto take = [&](const CountedRecord& counted) {
    TakeCounted(counted, check, problems, visit);
  };
  ScanStoredRecords(
      drive, name,
      [&](std::string_view bytes) { acc = FoldWholeUses(bytes, days, std::move(acc), problems); },
      [&](UsageFile& file) { problems.LeftOut += VisitCountedRecords(file, days, take).LeftOut; },
      problems, withArchive);
  return acc;
}

// Visits the uses of a data file that count in the period under the rule:
// visit(const CountedUse&), as FoldFileWholeUses or FoldFileUsesWithin takes them.
template <class Visit>
void ScanCountedUses(platform::DriveC& drive, std::string_view name, const RequestedPeriod& period,
                     CountingRule rule, Visit&& visit, FileProblems& problems,
                     bool withArchive = true) {
  struct Visitor {
    std::remove_reference_t<Visit>* Each;
    void Take(const CountedUse& use) { (*Each)(use); }
  };
  if (rule == CountingRule::WholeUses)
    FoldFileWholeUses(drive, name, period, Visitor{&visit}, problems, withArchive);
  else
    FoldFileUsesWithin(drive, name, period, Visitor{&visit}, problems, withArchive);
}

}  // namespace kx::usage_report
