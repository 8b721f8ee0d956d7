#pragma once
// The only place that talks to the mouse driver (interrupt 33h). Without a driver every call
// does nothing and the buttons read as up, so callers never test for a mouse themselves.

#include <cstdint>

#include "platform/machine.h"

namespace kx::inline toolkit {

struct MouseState {
  bool Decided = false;
  bool Present = false;
  std::int16_t ButtonWord = 0;  // BX of the last position read
};
MouseState& Mouse();

struct PointerReading {
  int Row = 1;
  int Column = 1;
  bool Left = false;
  bool Right = false;
};

platform::MouseRegisters CallMouseDriver(platform::MouseRegisters registers);
void ResetMouse();
void ShowPointer();
void HidePointer();
PointerReading ReadPointer();

}  // namespace kx::inline toolkit
