#pragma once
// The clocks the recorder reads: the wall clock that records are written in, and the two
// clocks that tell a sleep of the machine (boottime counts it, monotonic does not) and a wall
// clock that was set (it moves unlike both). Tests give a clock of their own.

#include <cstdint>
#include <ctime>

namespace kx::inline recorder {

struct ClockReading {
  std::int64_t WallMs = 0;       // CLOCK_REALTIME
  std::int64_t MonotonicMs = 0;  // CLOCK_MONOTONIC
  std::int64_t BoottimeMs = 0;   // CLOCK_BOOTTIME
  std::time_t Wall() const { return static_cast<std::time_t>(WallMs / 1000); }
};

class RecorderClock {
 public:
  virtual ~RecorderClock() = default;
  virtual ClockReading Read() = 0;
};

// The machine's own clocks.
class SystemClock : public RecorderClock {
 public:
  ClockReading Read() override;
};

}  // namespace kx::inline recorder
