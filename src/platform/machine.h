#pragma once
// The PC that the program runs on: every service it asks of its hardware, BIOS and DOS.
// Two machines provide it: the real one (a terminal) and the scripted one of the tests.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/drive_c.h"
#include "platform/printout_end.h"
#include "platform/screen_memory.h"
#include "platform/text_output.h"

namespace kx::inline platform {

// Registers of a mouse driver call (interrupt 33h).
struct MouseRegisters {
  std::int16_t AX = 0;
  std::int16_t BX = 0;
  std::int16_t CX = 0;
  std::int16_t DX = 0;
};

// Addresses in the first megabyte that the program reads.
inline constexpr std::uint32_t kDisplayPortLowByte = 0x463;  // 0xB4: monochrome adapter
inline constexpr std::uint32_t kMouseVector = 0x33 * 4;      // offset word, then segment word

// Bits of the keyboard shift flags (BIOS interrupt 16h, function 02h).
inline constexpr std::uint8_t kShiftAlt = 1 << 3;

class Machine {
 public:
  explicit Machine(DriveC drive) : Drive(std::move(drive)) {}
  virtual ~Machine() = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Display memory of page 0 and the teletype output that writes into it.
  ScreenMemory Screen;
  TextOutput Text{Screen};
  // Drive C: the data directory and everything the program opens on it.
  DriveC Drive;

  // Selects the 80 x 25 colour text mode.
  virtual void SetTextMode() {}
  virtual void Beep() = 0;

  // A keystroke without waiting: "" when none, one byte, or 0 and the scan code.
  virtual std::string ReadKeystroke() = 0;
  virtual std::uint8_t ShiftFlags() = 0;

  // The mouse driver behind interrupt 33h; only called when the vector says one is there.
  virtual MouseRegisters MouseInterrupt(MouseRegisters registers) = 0;
  // A byte of the first megabyte: the BIOS data area, the interrupt vectors and what they
  // point at.
  virtual std::uint8_t PeekByte(std::uint32_t address) = 0;

  // Today's date from the system clock, as MM-DD-YYYY in local time.
  virtual std::string TodayDate() = 0;

  // Bytes to the printer on LPT1; a failure throws RuntimeError with its DOS code.
  virtual void WriteLpt1(std::string_view bytes) = 0;
  // The printout on LPT1 is over, and the next bytes begin a new one. Completed, it is handed
  // on (a spooler gets its job now) or a failure throws; given up, nothing throws.
  virtual void EndLpt1Job(PrintoutEnd end) = 0;
};

}  // namespace kx::inline platform
