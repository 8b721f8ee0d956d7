#pragma once
// The keyboard buffer, the shift flags and the pointer that the polling program reads, fed by
// the decoded input.
//
// A keystroke that has arrived is in the keyboard buffer at once, as typed-ahead keys were on
// the PC, so a flush discards it; the buffer holds 15 keys and drops what overflows.
// Only the Alt state and the mouse buttons keep their time: a change of either lasts until the
// program has looked at it a few times, or has shown, by polling other things, that it does
// not look; what arrived behind the change waits with it. ESC f from a terminal without
// modifier reports becomes Alt down, the keystroke, Alt up, so that a program that reads the
// shift flags sees Alt before its key. Nothing here counts time: a change lasts a number of
// polls, so waiting for the program costs no sleep and no spin.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/terminal/input_decoder.h"

namespace kx::inline platform {

struct PointerState {
  int Row = 13, Column = 41, Buttons = 0;  // the driver starts in the middle of the screen
};

class InputQueue {
 public:
  // Looks at the shift flags or the pointer that a change lasts, and polls of other things
  // after which the program counts as not looking.
  static constexpr int kHoldLooks = 3;
  static constexpr int kIgnoredPolls = 3;
  // The PC's keyboard buffer holds 15 keystrokes; changes waiting behind a held one are
  // bounded too, so that a flood costs no memory.
  static constexpr std::size_t kKeyBufferSize = 15;
  static constexpr std::size_t kMaxWaiting = 64;

  void Push(const InputEvent& event);
  std::string ReadKeystroke();
  std::uint8_t ShiftFlags();
  PointerState ReadPointer();
  // Forgets everything that has arrived: keys, waiting changes; Alt and the buttons go up.
  void Reset();

  // True while a change is held or changes wait behind it: the program must poll on.
  bool Busy() const {
    return AltHold.Active || MouseHold.Active || !KeyboardSteps.empty() || !MouseSteps.empty();
  }
  bool PointerKnown() const { return PointerSeen; }
  const PointerState& Pointer() const { return Mouse; }
  std::size_t KeysWaiting() const { return KeyBuffer.size(); }

 private:
  // A change that lasts: looks of its kind left, and polls of other kinds since the last look.
  struct Hold {
    bool Active = false;
    int LooksLeft = 0;
    int OtherPolls = 0;
    void Start(int looks) { *this = Hold{true, looks, 0}; }
    // Counts one poll; the hold ends once the program has seen the change or shown it does
    // not look.
    void Count(bool look);
  };
  enum class Look { Keyboard, Shift, Mouse };

  void Poll(Look look);
  void ApplyKeyboard(InputEvent event);
  void ApplyMouse(const InputEvent& event);
  void Buffer(std::string keystroke);
  std::size_t KeysArrived() const;

  // Alt and the keys behind a held Alt change, in order; the buttons, apart.
  std::deque<InputEvent> KeyboardSteps;
  std::deque<InputEvent> MouseSteps;
  Hold AltHold, MouseHold;
  bool AltKeyUntaken = false;  // AltHold waits for the program to take Alt's keystroke
  std::deque<std::string> KeyBuffer;
  std::uint8_t Shift = 0;
  PointerState Mouse;
  bool PointerSeen = false;
};

}  // namespace kx::inline platform
