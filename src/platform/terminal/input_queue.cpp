#include "platform/terminal/input_queue.h"

#include <algorithm>

#include "platform/machine.h"

namespace kx::inline platform {

namespace {

bool IsKey(const InputEvent& event) {
  return event.What == InputEvent::Kind::Key || event.What == InputEvent::Kind::AltKey;
}

}  // namespace

void InputQueue::Hold::Count(bool look) {
  if (!Active) return;
  if (look) {
    OtherPolls = 0;
    if (--LooksLeft > 0) return;
  } else if (++OtherPolls < kIgnoredPolls) {
    return;
  }
  Active = false;
}

std::size_t InputQueue::KeysArrived() const {
  return KeyBuffer.size() +
         static_cast<std::size_t>(std::count_if(KeyboardSteps.begin(), KeyboardSteps.end(), IsKey));
}

void InputQueue::Buffer(std::string keystroke) {
  if (KeyBuffer.size() < kKeyBufferSize) KeyBuffer.push_back(std::move(keystroke));
}

void InputQueue::Push(const InputEvent& event) {
  using Kind = InputEvent::Kind;
  // Answers to queries are the machine's business, never the program's.
  if (event.What == Kind::KittyAnswer || event.What == Kind::CursorReport ||
      event.What == Kind::DeviceAttributes)
    return;
  if (event.What == Kind::Mouse) {
    if (!MouseHold.Active && MouseSteps.empty()) return ApplyMouse(event);
    // A drag is many reports with the same buttons: only the last place needs to last. A
    // flood keeps its latest state.
    if (!MouseSteps.empty() &&
        (MouseSteps.back().Buttons == event.Buttons || MouseSteps.size() >= kMaxWaiting))
      MouseSteps.back() = event;
    else
      MouseSteps.push_back(event);
    return;
  }
  if (!AltHold.Active && KeyboardSteps.empty()) return ApplyKeyboard(event);
  if (IsKey(event)) {
    if (KeysArrived() < kKeyBufferSize) KeyboardSteps.push_back(event);
  } else if (KeyboardSteps.size() < kMaxWaiting) {
    KeyboardSteps.push_back(event);
  } else if (!IsKey(KeyboardSteps.back())) {
    KeyboardSteps.back() = event;  // Alt ends as it was last reported
  }
}

void InputQueue::ApplyKeyboard(InputEvent event) {
  using Kind = InputEvent::Kind;
  // Keys waiting in the buffer mean the program is behind: what arrives now was typed ahead,
  // and only the keystroke of it counts, as on the PC.
  const bool typedAhead = !KeyBuffer.empty();
  switch (event.What) {
    case Kind::AltKey:
      if (!typedAhead && (Shift & kShiftAlt) == 0) {
        // The terminal gave the key with Alt but never Alt itself: press, key, release.
        KeyboardSteps.push_front(InputEvent{Kind::AltRelease, "", 1, 1, 0});
        KeyboardSteps.push_front(event);
        Shift |= kShiftAlt;
        AltHold.Start(kHoldLooks);
        return;
      }
      if (!typedAhead) {
        // Alt stays down until the program has taken its keystroke and looked once more.
        AltKeyUntaken = true;
        AltHold.Start(1);
      }
      Buffer(std::move(event.Keystroke));
      return;
    case Kind::Key:
      Buffer(std::move(event.Keystroke));
      return;
    case Kind::AltPress:
    case Kind::AltRelease:
      // A press lasts a few looks; a release one, so that the next press is a new one.
      Shift = event.What == Kind::AltPress ? (Shift | kShiftAlt) : (Shift & ~kShiftAlt);
      if (!typedAhead) AltHold.Start(event.What == Kind::AltPress ? kHoldLooks : 1);
      return;
    case Kind::Mouse:
    case Kind::KittyAnswer:
    case Kind::CursorReport:
    case Kind::DeviceAttributes:
      return;
  }
}

void InputQueue::ApplyMouse(const InputEvent& event) {
  Mouse = PointerState{event.Row, event.Column, event.Buttons};
  PointerSeen = true;
  MouseHold.Start(kHoldLooks);
}

void InputQueue::Poll(Look look) {
  if (AltKeyUntaken && KeyBuffer.empty()) AltKeyUntaken = false;
  while (!AltHold.Active && !KeyboardSteps.empty()) {
    InputEvent event = std::move(KeyboardSteps.front());
    KeyboardSteps.pop_front();
    ApplyKeyboard(std::move(event));
  }
  while (!MouseHold.Active && !MouseSteps.empty()) {
    const InputEvent event = MouseSteps.front();
    MouseSteps.pop_front();
    ApplyMouse(event);
  }
  // This poll is one look at what the held changes show; the next poll applies what follows.
  // A keystroke typed with Alt is taken by a keyboard read; Alt is seen by the look after it.
  if (!AltKeyUntaken)
    AltHold.Count(look == Look::Shift);
  else if (look != Look::Keyboard)
    AltHold.Count(false);
  if (!AltHold.Active) AltKeyUntaken = false;
  MouseHold.Count(look == Look::Mouse);
}

std::string InputQueue::ReadKeystroke() {
  Poll(Look::Keyboard);
  if (KeyBuffer.empty()) return "";
  std::string key = std::move(KeyBuffer.front());
  KeyBuffer.pop_front();
  return key;
}

std::uint8_t InputQueue::ShiftFlags() {
  Poll(Look::Shift);
  return Shift;
}

PointerState InputQueue::ReadPointer() {
  Poll(Look::Mouse);
  return Mouse;
}

void InputQueue::Reset() {
  KeyboardSteps.clear();
  MouseSteps.clear();
  KeyBuffer.clear();
  AltHold = Hold{};
  MouseHold = Hold{};
  AltKeyUntaken = false;
  Shift = 0;
  Mouse.Buttons = 0;
}

}  // namespace kx::inline platform
