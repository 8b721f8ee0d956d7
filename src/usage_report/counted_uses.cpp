#include "usage_report/counted_uses.h"

namespace kx::usage_report::counted_uses_detail {

RunDates::RunDates(std::uint32_t start, std::uint32_t stop, const PeriodMoments& period)
    : StartDate(start),
      StopDate(stop),
      // A copy: the stop's date may take the start's place in the table.
      Start(FactsOfStoredDate(start)),
      Stop(stop == start ? Start : FactsOfStoredDate(stop)) {
  Readable = Start.Readable && Stop.Readable;
  Real = Start.Real && Stop.Real;
  DateGap = DateOrderKey(StartDate) - DateOrderKey(StopDate);
  Days = {Start.Day, Stop.Day};
  StartBase = std::int64_t{Start.Day} * kMinutesPerDay;
  StopBase = std::int64_t{Stop.Day} * kMinutesPerDay;
  if (!Readable || !Real) return;
  // A real clock lies within its date's day, and real dates in order have days in order.
  if (StartBase >= period.From && StopBase + kMinutesPerDay <= period.Until)
    Run = Kind::Inside;
  else if (StopBase + kMinutesPerDay <= period.From || StartBase >= period.Until)
    Run = Kind::Outside;
  ClockGap = DateGap == 0 ? 0 : DateGap > 0 ? 0x10000 : -0x10000;
}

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
  if (!dates.Real || !RealnessCheck::ClocksReal(startClock | stopClock << 16)) ++tally.Unreal;
  using usage_detail::MinuteOfDay;
  const UseSpan span{dates.StartBase + MinuteOfDay(static_cast<std::int16_t>(startClock)),
                     dates.StopBase + MinuteOfDay(static_cast<std::int16_t>(stopClock))};
  const std::optional<std::int64_t> minutes = MinutesWithin(span, period);
  if (!minutes) return {};
  return {span, *minutes, true};
}

}  // namespace kx::usage_report::counted_uses_detail
