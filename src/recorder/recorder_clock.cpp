/*
 * Reads the three clocks one after another, each cut to whole milliseconds: 2 s and 345678901 ns
 * become 2345.
 */
#include "recorder/recorder_clock.h"

namespace kx::inline recorder {

namespace {

std::int64_t Milliseconds(clockid_t clock) {
  timespec t{};
  ::clock_gettime(clock, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

ClockReading SystemClock::Read() {
  return {Milliseconds(CLOCK_REALTIME), Milliseconds(CLOCK_MONOTONIC),
          Milliseconds(CLOCK_BOOTTIME)};
}

}  // namespace kx::inline recorder
