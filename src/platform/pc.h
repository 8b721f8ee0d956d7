#pragma once
// The machine the program runs on, and the handful of screen and keyboard calls that every
// part of the program makes through it.

#include <string>
#include <string_view>

#include "platform/machine.h"

namespace kx::inline platform {

// Made once by whoever owns the machine (main, a test) and handed to the screen that draws on
// it; nothing finds the machine any other way.
class Pc {
 public:
  explicit Pc(platform::Machine& machine) : Machine(machine) {}

  void SetCursor(int row, int column) { Machine.Text.SetCursor(row, column); }
  void SetColors(int foreground, int background) { Machine.Text.SetColors(foreground, background); }
  void WriteText(std::string_view text) { Machine.Text.Write(text, false); }
  void WriteLine(std::string_view text) { Machine.Text.Write(text, true); }
  void ClearScreen() { Machine.Text.ClearScreen(); }
  void Beep() { Machine.Beep(); }
  std::string ReadKeystroke() { return Machine.ReadKeystroke(); }

  // Returns to the operating system with the last line the program wrote.
  [[noreturn]] void EndProgram(int status);

  platform::Machine& Machine;
};

// Returns to the operating system: unwinds to main with the status and the line given.
[[noreturn]] void EndProgram(int status, std::string lastLine);

}  // namespace kx::inline platform
