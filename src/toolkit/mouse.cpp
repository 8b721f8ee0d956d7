#include "toolkit/mouse.h"

#include <cmath>

#include "platform/pc.h"
#include "toolkit/screen.h"

namespace kx::inline toolkit {

namespace {

// A vector of zeros, or one that points at an IRET, means no driver was ever installed.
bool VectorShowsNoDriver(Screen& screen) {
  platform::Machine& pc = screen.Pc.Machine;
  auto word = [&pc](std::uint32_t address) {
    return static_cast<std::uint16_t>(pc.PeekByte(address) | (pc.PeekByte(address + 1) << 8));
  };
  const std::uint16_t offset = word(platform::kMouseVector);
  const std::uint16_t segment = word(platform::kMouseVector + 2);
  if (offset == 0 && segment == 0) return true;
  constexpr std::uint8_t kIret = 0xCF;
  return pc.PeekByte(std::uint32_t{segment} * 16 + offset) == kIret;
}

}  // namespace

platform::MouseRegisters CallMouseDriver(Screen& screen, platform::MouseRegisters registers) {
  MouseState& mouse = screen.Mouse;
  if (!mouse.Decided && VectorShowsNoDriver(screen)) {
    mouse.Present = false;
    mouse.Decided = true;
  }
  if (mouse.Decided && !mouse.Present) return registers;
  registers = screen.Pc.Machine.MouseInterrupt(registers);
  if (!mouse.Decided) {
    mouse.Present = registers.AX != 0;
    mouse.Decided = true;
  }
  return registers;
}

void ResetMouse(Screen& screen) { CallMouseDriver(screen, {0, 0, 0, 0}); }
void ShowPointer(Screen& screen) { CallMouseDriver(screen, {1, 0, 0, 0}); }
void HidePointer(Screen& screen) { CallMouseDriver(screen, {2, 0, 0, 0}); }

PointerReading ReadPointer(Screen& screen) {
  MouseState& mouse = screen.Mouse;
  const platform::MouseRegisters out = CallMouseDriver(screen, {3, mouse.ButtonWord, 0, 0});
  mouse.ButtonWord = out.BX;
  PointerReading reading;
  // Rounded to nearest, halves to even, as the runtime converts a division by 8.0.
  reading.Row = static_cast<int>(std::nearbyint(out.DX / 8.0 + 1.0));
  reading.Column = static_cast<int>(std::nearbyint(out.CX / 8.0 + 1.0));
  reading.Left = (mouse.ButtonWord & 1) != 0;
  reading.Right = (mouse.ButtonWord & 2) != 0;
  return reading;
}

}  // namespace kx::inline toolkit
