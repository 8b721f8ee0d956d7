/*
 * Compares each clock reading with the one kept from the look before and names the break between
 * them; the first look has nothing to compare with and reports none.
 */
#include "recorder/clock_watch.h"

#include <cstdlib>

namespace kx::inline recorder {

ClockStep ClockWatch::Step(const ClockReading& now) {
  ClockStep step{now.Wall(), ClockBreak::None, now.Wall()};
  if (Previous) {
    const std::int64_t slept =
        (now.BoottimeMs - now.MonotonicMs) - (Previous->BoottimeMs - Previous->MonotonicMs);
    const std::int64_t set =
        (now.WallMs - now.BoottimeMs) - (Previous->WallMs - Previous->BoottimeMs);
    // Sleep is tested first, so a look that finds both kinds of break reports Slept.
    if (slept > kJumpMs)
      step.Break = ClockBreak::Slept;
    else if (std::llabs(set) > kJumpMs)
      step.Break = ClockBreak::WallClockSet;
    if (step.Break != ClockBreak::None) step.LastBefore = Previous->Wall();
  }
  Previous = now;
  return step;
}

}  // namespace kx::inline recorder
