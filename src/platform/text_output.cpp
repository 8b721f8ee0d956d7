/*
 * Text becomes screen cells at a one-based cursor, each character taking the current colours, and
 * a move below the last row scrolls the screen instead of moving the cursor.
 */
#include "platform/text_output.h"

#include <algorithm>

namespace kx::inline platform {

void TextOutput::SetCursor(int row, int column) {
  Row = std::clamp(row, 1, kScreenRows);
  Column = std::clamp(column, 1, kScreenColumns);
}

void TextOutput::SetColors(int foreground, int background) {
  Fore = foreground & 31;
  Back = background & 15;
}

void TextOutput::SetForeground(int foreground) { Fore = foreground & 31; }

Cell TextOutput::CurrentBlank() const {
  // Foreground 20 on background 1 gives attribute 1 * 16 + 4 = 20 with blink set, as bit 4 of the
  // foreground is kept out of the byte.
  return Cell{' ', static_cast<std::uint8_t>(Back * 16 + (Fore & 15)), Fore >= 16};
}

void TextOutput::Write(std::string_view text, bool newLine) {
  if (!text.empty()) Last.assign(text);
  for (char c : text) {
    if (Column > kScreenColumns) {
      Column = 1;
      NextRow();
    }
    Cell& cell = Screen.At(Row, Column);
    cell = CurrentBlank();
    cell.Char = static_cast<std::uint8_t>(c);
    ++Column;
  }
  if (newLine) {
    Column = 1;
    NextRow();
  }
}

void TextOutput::NextRow() {
  if (Row < kScreenRows) {
    ++Row;
  } else {
    Scroll();
  }
}

void TextOutput::Scroll() {
  // Rows are copied from the top down, so each source row is read before it is overwritten.
  for (int row = 1; row < kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      Screen.At(row, column) = Screen.At(row + 1, column);
  for (int column = 1; column <= kScreenColumns; ++column)
    Screen.At(kScreenRows, column) = CurrentBlank();
}

void TextOutput::ClearScreen() {
  for (Cell& cell : Screen.Cells) cell = CurrentBlank();
  Row = 1;
  Column = 1;
}

}  // namespace kx::inline platform
