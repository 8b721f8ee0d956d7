#pragma once
// Input keeps its time: events that arrive together (a fast click, ESC f, a paste) are applied
// one at a time, and each lasts until the polling program has seen it, as a person's press
// would. A key stays until it is read and a few polls more; Alt and the buttons stay for a few
// reads of the shift flags or the pointer.

#include <cstdint>
#include <deque>
#include <string>

#include "platform/terminal/input_decoder.h"

namespace kx::platform {

struct PointerState {
  int Row = 13, Column = 41, Buttons = 0;  // the driver starts in the middle of the screen
};

class InputQueue {
 public:
  // Polls each event lasts, and how long (ms) a step waits for a program that never looks.
  static constexpr int kHoldPolls = 3;
  static constexpr std::int64_t kStallMs = 1000;

  // Times are milliseconds on any steady clock.
  void Push(const InputEvent& event, std::int64_t nowMs);
  std::string ReadKeystroke(std::int64_t nowMs);
  std::uint8_t ShiftFlags(std::int64_t nowMs);
  PointerState ReadPointer(std::int64_t nowMs);

  // True while events wait to be applied or the last one is still held.
  bool Busy() const { return !Steps.empty() || Waiting != Watch::None; }
  bool PointerKnown() const { return PointerSeen; }
  const PointerState& Pointer() const { return Mouse; }

 private:
  enum class Watch { None, KeyRead, AnyPoll, Shift, Mouse };
  void Poll(Watch kind, std::int64_t nowMs);
  void Apply(InputEvent event, std::int64_t nowMs);
  void Hold(Watch kind, std::int64_t nowMs);

  std::deque<InputEvent> Steps;
  std::deque<std::string> KeyBuffer;
  std::uint8_t Shift = 0;
  PointerState Mouse;
  bool PointerSeen = false;
  Watch Waiting = Watch::None;
  int HoldLeft = 0;
  std::int64_t HeldSince = 0;
};

}  // namespace kx::platform
