/*
 * Works out what a pair of stored dates means for a period, once for each run of records that
 * share it, and handles the records the counting loops cannot take on their short path.
 * Construction or Take looks the dates up, Derive combines them, and Classify sets Run against the
 * period. OddUse and OddWholeUse rely on the dates they are given being those of the record in
 * hand.
 */
#include "usage_report/counted_uses.h"

#include <limits>

namespace kx::usage_report::counted_uses_detail {

namespace {

// A clock fits 16 bits, so 0x10000 outweighs any difference between two clocks. From 23:50
// (0x1732) to 00:10 (0x000A) on a later date the gap is -0x10000, and the stop does not test as
// earlier.
std::int32_t GapOfClocks(std::int64_t dateGap) {
  return dateGap == 0 ? 0 : dateGap > 0 ? 0x10000 : -0x10000;
}

}  // namespace

DatePair::DatePair(std::uint32_t start, std::uint32_t stop)
    : StartDate(start),
      StopDate(stop),
      // A copy: the stop's date may take the start's place in the table.
      Start(FactsOfStoredDate(start)),
      Stop(stop == start ? Start : FactsOfStoredDate(stop)) {
  Derive();
}

// Start is replaced first, while Stop still holds the old stop date's facts; Stop may then copy
// the new Start. The stored dates change only after both comparisons, and before Derive, which
// reads them.
void DatePair::Take(std::uint32_t start, std::uint32_t stop) {
  if (start != StartDate) Start = start == StopDate ? Stop : FactsOfStoredDate(start);
  if (stop != StopDate) Stop = stop == start ? Start : FactsOfStoredDate(stop);
  StartDate = start;
  StopDate = stop;
  Derive();
}

void DatePair::Derive() {
  Readable = Start.Readable && Stop.Readable;
  Real = Start.Real && Stop.Real;
  DateGap = DateOrderKey(StartDate) - DateOrderKey(StopDate);
  Days = {Start.Day, Stop.Day};
  StartBase = std::int64_t{Start.Day} * kMinutesPerDay;
  StopBase = std::int64_t{Stop.Day} * kMinutesPerDay;
}

RunDates::RunDates(std::uint32_t start, std::uint32_t stop, const PeriodMoments& period)
    : DatePair(start, stop) {
  Classify(period);
}

void RunDates::Take(std::uint32_t start, std::uint32_t stop, const PeriodMoments& period) {
  DatePair::Take(start, stop);
  Classify(period);
}

// Dates that straddle an edge of the period stay Odd, since their minutes must be cut. An early
// return leaves the former ClockGap in place, so it may be read only when Run is not Odd.
void RunDates::Classify(const PeriodMoments& period) {
  Run = Kind::Odd;
  if (!Readable || !Real) return;
  // A real clock lies within its date's day, and real dates in order have days in order.
  if (StartBase >= period.From && StopBase + kMinutesPerDay <= period.Until)
    Run = Kind::Inside;
  else if (StopBase + kMinutesPerDay <= period.From || StartBase >= period.Until)
    Run = Kind::Outside;
  ClockGap = GapOfClocks(DateGap);
}

// Unreadable and backward records are noted even when they lie outside the period, and each record
// gets at most one note.
SpanWithin OddUse(const RunDates& dates, std::uint32_t startClock, std::uint32_t stopClock,
                  const PeriodMoments& period, Tally& tally) {
  if (!dates.Readable) {
    ++tally.LeftOut;
    return {};
  }
  // StopsBeforeStart, the dates' part of it kept.
  if (ClockOrderKey(stopClock) < ClockOrderKey(startClock) + dates.DateGap) {
    ++tally.Backward;
    return {};
  }
  // An unreal date or clock is noted, but the use goes on and may still count.
  if (!dates.Real || !RealnessCheck::ClocksReal(startClock | stopClock << 16)) ++tally.Unreal;
  using usage_detail::MinuteOfDay;
  const UseSpan span{dates.StartBase + MinuteOfDay(static_cast<std::int16_t>(startClock)),
                     dates.StopBase + MinuteOfDay(static_cast<std::int16_t>(stopClock))};
  // From 23:50 to 00:10 the next day, with the period starting on that next day, 10 minutes count,
  // while the span keeps its real ends.
  const std::optional<std::int64_t> minutes = MinutesWithin(span, period);
  if (!minutes) return {};
  return {span, *minutes, true};
}

WholeRunDates::WholeRunDates(std::uint32_t start, std::uint32_t stop, const ReportPeriod& period)
    : DatePair(start, stop) {
  Classify(period);
}

void WholeRunDates::Take(std::uint32_t start, std::uint32_t stop, const ReportPeriod& period) {
  DatePair::Take(start, stop);
  Classify(period);
}

void WholeRunDates::Classify(const ReportPeriod& period) {
  Run = Kind::Odd;
  if (!Readable) return;
  // Comes before the test of Real, so unreal dates outside the period are Outside too.
  if (!InPeriod(Days, period)) {
    Run = Kind::Outside;
    return;
  }
  // Stop minute less start minute adds at most 1439 either way; the day's margin in the limits
  // below keeps the loop's 32-bit sum from overflowing.
  const std::int64_t dayMinutes = (std::int64_t{Stop.Day} - Start.Day) * kMinutesPerDay;
  // A real clock's minutes lie within a day.
  if (!Real || dayMinutes > std::numeric_limits<std::int32_t>::max() - kMinutesPerDay ||
      dayMinutes < std::numeric_limits<std::int32_t>::min() + kMinutesPerDay)
    return;
  Run = Kind::Inside;
  DayMinutes = static_cast<std::int32_t>(dayMinutes);
  ClockGap = GapOfClocks(DateGap);
}

SpanWithin OddWholeUse(const WholeRunDates& dates, std::uint32_t startClock,
                       std::uint32_t stopClock, Tally& tally) {
  if (!dates.Readable) {
    ++tally.LeftOut;
    return {};
  }
  if (dates.Run == WholeRunDates::Kind::Outside) return {};
  using usage_detail::MinuteOfDay;
  const std::int32_t startMinute = MinuteOfDay(static_cast<std::int16_t>(startClock));
  const std::int32_t stopMinute = MinuteOfDay(static_cast<std::int16_t>(stopClock));
  // IntervalMinutes: the overflow comes before the order is looked at.
  const std::int32_t minutes = usage_detail::Checked32(
      (std::int64_t{dates.Days.StopDay} - dates.Days.StartDay) * kMinutesPerDay + stopMinute -
      startMinute);
  if (ClockOrderKey(stopClock) < ClockOrderKey(startClock) + dates.DateGap) {
    ++tally.Backward;
    return {};
  }
  if (!dates.Real || !RealnessCheck::ClocksReal(startClock | stopClock << 16)) ++tally.Unreal;
  return {{dates.StartBase + startMinute, dates.StopBase + stopMinute}, minutes, true};
}

}  // namespace kx::usage_report::counted_uses_detail
