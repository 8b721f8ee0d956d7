#pragma once
// The machine the program runs on, and the handful of screen and keyboard calls that every
// part of the program makes through it.

#include <string>
#include <string_view>

#include "platform/machine.h"

namespace kx::inline platform {

// The machine set by UsePc; without one, the program stops with a message saying so.
platform::Machine& Pc();
// Makes machine the one the program runs on (main and each test set it).
void UsePc(platform::Machine& machine);

inline void SetCursor(int row, int column) { Pc().Text.SetCursor(row, column); }
inline void SetColors(int foreground, int background) {
  Pc().Text.SetColors(foreground, background);
}
inline void WriteText(std::string_view text) { Pc().Text.Write(text, false); }
inline void WriteLine(std::string_view text) { Pc().Text.Write(text, true); }
inline void ClearScreen() { Pc().Text.ClearScreen(); }
inline void Beep() { Pc().Beep(); }
inline std::string ReadKeystroke() { return Pc().ReadKeystroke(); }

// Returns to the operating system: unwinds to main with the status and the last line the
// program wrote (or the line given).
[[noreturn]] void EndProgram(int status);
[[noreturn]] void EndProgram(int status, std::string lastLine);

}  // namespace kx::inline platform
