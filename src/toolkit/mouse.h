#pragma once
// The only place that talks to the mouse driver (interrupt 33h). Without a driver every call
// does nothing and the buttons read as up, so callers never test for a mouse themselves.

#include <cstdint>

#include "platform/machine.h"

namespace kx::inline toolkit {

struct Screen;

struct MouseState {
  bool Decided = false;
  bool Present = false;
  std::int16_t ButtonWord = 0;  // BX of the last position read
};

struct PointerReading {
  int Row = 1;
  int Column = 1;
  bool Left = false;
  bool Right = false;
};

platform::MouseRegisters CallMouseDriver(Screen& screen, platform::MouseRegisters registers);
void ResetMouse(Screen& screen);
void ShowPointer(Screen& screen);
void HidePointer(Screen& screen);
PointerReading ReadPointer(Screen& screen);

}  // namespace kx::inline toolkit
