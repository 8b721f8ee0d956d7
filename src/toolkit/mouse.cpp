/*
 * Passes register sets to the mouse driver and turns its position answer into text rows, columns
 * and button flags. The wrappers and ReadPointer go through CallMouseDriver, which settles on its
 * first call whether a driver exists and keeps the answer in the shared MouseState.
 */
#include "toolkit/mouse.h"

#include <cmath>

#include "platform/pc.h"

namespace kx::inline toolkit {

MouseState& Mouse() {
  static MouseState state;
  return state;
}

namespace {

// A vector of zeros, or one that points at an IRET, means no driver was ever installed.
bool VectorShowsNoDriver() {
  platform::Machine& pc = Pc();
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

platform::MouseRegisters CallMouseDriver(platform::MouseRegisters registers) {
  MouseState& mouse = Mouse();
  if (!mouse.Decided && VectorShowsNoDriver()) {
    mouse.Present = false;
    mouse.Decided = true;
  }
  // With no driver the registers come back as passed, so ReadPointer gets zero positions and its
  // own ButtonWord, which starts at 0: row 1, column 1, buttons up.
  if (mouse.Decided && !mouse.Present) return registers;
  registers = Pc().MouseInterrupt(registers);
  // The first interrupt's AX alone decides; zero marks the driver as absent.
  if (!mouse.Decided) {
    mouse.Present = registers.AX != 0;
    mouse.Decided = true;
  }
  return registers;
}

void ResetMouse() { CallMouseDriver({0, 0, 0, 0}); }
void ShowPointer() { CallMouseDriver({1, 0, 0, 0}); }
void HidePointer() { CallMouseDriver({2, 0, 0, 0}); }

PointerReading ReadPointer() {
  MouseState& mouse = Mouse();
  const platform::MouseRegisters out = CallMouseDriver({3, mouse.ButtonWord, 0, 0});
  mouse.ButtonWord = out.BX;
  PointerReading reading;
  // Rounded to nearest, halves to even, as the runtime converts a division by 8.0.
  reading.Row = static_cast<int>(std::nearbyint(out.DX / 8.0 + 1.0));
  // A CX of 4 gives 1.5 and 12 gives 2.5; both round to column 2.
  reading.Column = static_cast<int>(std::nearbyint(out.CX / 8.0 + 1.0));
  reading.Left = (mouse.ButtonWord & 1) != 0;
  reading.Right = (mouse.ButtonWord & 2) != 0;
  return reading;
}

}  // namespace kx::inline toolkit
