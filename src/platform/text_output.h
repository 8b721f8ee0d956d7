#pragma once
// Teletype output on the text screen as the PC's BIOS and BASIC runtime give it: a cursor,
// current colours, and writes that wrap at column 80 and scroll only when a new line (or a
// further character) is needed below row 25.

#include <string>
#include <string_view>

#include "platform/screen_memory.h"

namespace kx::inline platform {

class TextOutput {
 public:
  explicit TextOutput(ScreenMemory& screen) : Screen(screen) {}

  void SetCursor(int row, int column);
  // Foreground 0 to 31 (16 and above blink), background 0 to 15.
  void SetColors(int foreground, int background);
  void SetForeground(int foreground);
  // Writes CP437 text at the cursor; with a new line the cursor then goes to column 1 below.
  void Write(std::string_view text, bool newLine);
  // Fills the screen with blanks in the current colours; the cursor goes home.
  void ClearScreen();

  int CursorRow() const { return Row; }
  int CursorColumn() const { return Column; }
  int Foreground() const { return Fore; }
  int Background() const { return Back; }
  // The text of the last write that held any: the line the program ended on.
  const std::string& LastText() const { return Last; }

 private:
  void NextRow();
  void Scroll();
  Cell CurrentBlank() const;

  ScreenMemory& Screen;
  int Row = 1;
  int Column = 1;  // 81 means the row is full and the next character wraps
  int Fore = 7;
  int Back = 0;
  std::string Last;
};

}  // namespace kx::inline platform
