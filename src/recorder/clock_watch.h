#pragma once
// What happened to the clocks between two looks. A sleep of the machine shows as boottime
// running ahead of monotonic; a wall clock that was set shows as the wall clock moving by other
// than the time that passed. Either way the time between the two looks is no use: the uses
// open then end at the earlier look, the last moment known on the old footing.

#include <ctime>
#include <optional>

#include "recorder/recorder_clock.h"

namespace kx::inline recorder {

enum class ClockBreak { None, Slept, WallClockSet };

struct ClockStep {
  std::time_t Now = 0;  // the wall clock at this look
  ClockBreak Break = ClockBreak::None;
  std::time_t LastBefore = 0;  // with a break: the wall clock at the look before it
};

// A step with no break, for looks that are only told the time.
inline ClockStep StepAt(std::time_t now) { return {now, ClockBreak::None, now}; }

class ClockWatch {
 public:
  // Jumps smaller than this are the clocks' own drift and slewing, not a sleep or a setting.
  static constexpr std::int64_t kJumpMs = 2000;

  ClockStep Step(const ClockReading& now);

 private:
  std::optional<ClockReading> Previous;
};

}  // namespace kx::inline recorder
