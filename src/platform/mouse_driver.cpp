/*
 * Both functions work from their arguments alone: one makes up memory bytes for a driver at a
 * fixed address, the other updates registers and a show counter that the caller keeps between
 * calls.
 */
#include "platform/mouse_driver.h"

namespace kx::inline platform {

namespace {
// Where the emulated driver lives; the first byte of its code is a far jump, not an IRET.
constexpr std::uint16_t kDriverOffset = 0x0010;
constexpr std::uint16_t kDriverSegment = 0xC800;
constexpr std::uint8_t kFarJump = 0xEA;
constexpr std::uint8_t kIret = 0xCF;
}  // namespace

std::uint8_t MouseVectorByte(std::uint32_t address, MouseVectorKind kind) {
  if (address >= kMouseVector && address < kMouseVector + 4) {
    if (kind == MouseVectorKind::Empty) return 0;
    const std::uint32_t vector = kDriverOffset | (std::uint32_t{kDriverSegment} << 16);
    // Low byte first: 0xC8000010 reads as 10, 00, 00, C8 from address 0xCC up.
    return static_cast<std::uint8_t>(vector >> (8 * (address - kMouseVector)));
  }
  // Segment times 16 plus offset gives 0xC8010.
  if (kind != MouseVectorKind::Empty &&
      address == std::uint32_t{kDriverSegment} * 16 + kDriverOffset)
    return kind == MouseVectorKind::Iret ? kIret : kFarJump;
  return 0;
}

bool AnswerPointerVisibility(MouseRegisters& registers, int& showCounter, bool mouseFound) {
  switch (registers.AX) {
    case 0:
      showCounter = -1;
      registers.AX = mouseFound ? -1 : 0;
      registers.BX = 2;
      return true;
    case 1:
      // Shows stop at 0 but hides add up: after two hides from 0, two shows are needed.
      if (showCounter < 0) ++showCounter;
      return true;
    case 2:
      --showCounter;
      return true;
    default:
      return false;
  }
}

}  // namespace kx::inline platform
