#pragma once
// The parts of the PC's mouse driver that every machine emulates alike: the interrupt vector
// that tells whether one is installed, and its show counter. Where the pointer is stays the
// machine's own business (driver function 3).

#include <cstdint>

#include "platform/machine.h"

namespace kx::inline platform {

enum class MouseVectorKind { Empty, Iret, Driver };

// A byte of the vector at 0000:00CC or of the code it points at; 0 for any other address.
std::uint8_t MouseVectorByte(std::uint32_t address, MouseVectorKind kind);

// Answers functions 0 (reset: AX -1 when a mouse is found, with 2 buttons), 1 (show) and
// 2 (hide) on the driver's show counter, which starts hidden at -1 and shows at 0. Gives
// false for any other function.
bool AnswerPointerVisibility(MouseRegisters& registers, int& showCounter, bool mouseFound);

}  // namespace kx::inline platform
