#include "platform/terminal/input_queue.h"

#include "platform/machine.h"

namespace kx::platform {

void InputQueue::Push(const InputEvent& event, std::int64_t nowMs) {
  if (event.What == InputEvent::Kind::KittyAnswer) return;
  Steps.push_back(event);
  Poll(Watch::None, nowMs);
}

void InputQueue::Hold(Watch kind, std::int64_t nowMs) {
  Waiting = kind;
  HoldLeft = kHoldPolls;
  HeldSince = nowMs;
}

void InputQueue::Apply(InputEvent event, std::int64_t nowMs) {
  using Kind = InputEvent::Kind;
  switch (event.What) {
    case Kind::AltKey:
      if ((Shift & kShiftAlt) == 0) {
        // The terminal gave the key with Alt but never Alt itself: press, key, release.
        Steps.push_front(InputEvent{Kind::AltRelease, "", 1, 1, 0});
        Steps.push_front(InputEvent{Kind::Key, event.Keystroke, 1, 1, 0});
        Steps.push_front(InputEvent{Kind::AltPress, "", 1, 1, 0});
        return;
      }
      [[fallthrough]];
    case Kind::Key:
      KeyBuffer.push_back(std::move(event.Keystroke));
      Hold(Watch::KeyRead, nowMs);
      return;
    case Kind::AltPress:
    case Kind::AltRelease:
      Shift = event.What == Kind::AltPress ? (Shift | kShiftAlt) : (Shift & ~kShiftAlt);
      Hold(Watch::Shift, nowMs);
      return;
    case Kind::Mouse:
      Mouse = PointerState{event.Row, event.Column, event.Buttons};
      PointerSeen = true;
      // A drag is many reports with the same buttons: only the last place needs to last.
      if (!Steps.empty() && Steps.front().What == Kind::Mouse &&
          Steps.front().Buttons == event.Buttons)
        return;
      Hold(Watch::Mouse, nowMs);
      return;
    case Kind::KittyAnswer:
      return;
  }
}

void InputQueue::Poll(Watch kind, std::int64_t nowMs) {
  if (Waiting != Watch::None && nowMs - HeldSince >= kStallMs) Waiting = Watch::None;
  while (Waiting == Watch::None && !Steps.empty()) {
    InputEvent event = std::move(Steps.front());
    Steps.pop_front();
    Apply(std::move(event), nowMs);
  }
  // This poll is one look at what the held step changed.
  if (Waiting == Watch::KeyRead && KeyBuffer.empty()) Waiting = Watch::AnyPoll;
  if (kind != Watch::None && (Waiting == kind || Waiting == Watch::AnyPoll) && --HoldLeft <= 0)
    Waiting = Watch::None;
}

std::string InputQueue::ReadKeystroke(std::int64_t nowMs) {
  Poll(Watch::AnyPoll, nowMs);
  if (KeyBuffer.empty()) return "";
  std::string key = std::move(KeyBuffer.front());
  KeyBuffer.pop_front();
  return key;
}

std::uint8_t InputQueue::ShiftFlags(std::int64_t nowMs) {
  Poll(Watch::Shift, nowMs);
  return Shift;
}

PointerState InputQueue::ReadPointer(std::int64_t nowMs) {
  Poll(Watch::Mouse, nowMs);
  return Mouse;
}

}  // namespace kx::platform
