/*
 * Copies rectangles of the text screen into a string and back, recolours and frames them, and
 * decodes Alt keys. Coordinates count from 1 and include both edges. A saved buffer carries its
 * own size, so restoring needs only a top left corner. Saving, restoring and recolouring work on
 * display memory directly, while DrawFrame writes through the cursor and the current colours and
 * leaves both changed.
 */
#include "toolkit/general.h"

#include "platform/cp437.h"
#include "platform/pc.h"
#include "toolkit/mouse.h"

namespace kx::inline toolkit {

// A rectangle that is empty or leaves the screen is refused and the buffer keeps its old content.
// Rows 1 to 6 by columns 1 to 10 give 10 * 6 * 2 + 4 = 124 bytes, beginning with 9 and 5.
void SaveScreenRect(int top, int left, int bottom, int right, std::string& buffer) {
  if (top < 1 || bottom > platform::kScreenRows || left < 1 || right > platform::kScreenColumns)
    return;
  const int width = right - left + 1;
  const int height = bottom - top + 1;
  if (width < 1 || height < 1) return;
  buffer.assign(static_cast<std::size_t>(width * height * 2 + 4), ' ');
  buffer[0] = static_cast<char>(width - 1);
  buffer[1] = static_cast<char>(height - 1);
  std::size_t at = 2;
  const platform::ScreenMemory& screen = Pc().Screen;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      buffer[at++] = static_cast<char>(screen.At(row, column).Char);
      buffer[at++] = static_cast<char>(screen.At(row, column).Attr);
    }
  }
}

void RestoreScreenRect(int row, int column, const std::string& buffer) {
  if (!platform::ScreenMemory::OnScreen(row, column) || buffer.size() < 2) return;
  const int width = static_cast<unsigned char>(buffer[0]) + 1;
  const int height = static_cast<unsigned char>(buffer[1]) + 1;
  // The size in the header is checked against the buffer before any cell is read; the two spare
  // bytes are not required.
  if (buffer.size() < static_cast<std::size_t>(2 + width * height * 2)) return;
  platform::ScreenMemory& screen = Pc().Screen;
  std::size_t at = 2;
  for (int r = row; r < row + height; ++r) {
    // The offset advances in the loop header, so a skipped cell still uses up its two bytes and
    // the next ones stay aligned.
    for (int c = column; c < column + width; ++c, at += 2) {
      // Cells that would fall off the screen are skipped, as display memory ends there.
      if (!platform::ScreenMemory::OnScreen(r, c)) continue;
      platform::Cell& cell = screen.At(r, c);
      cell.Char = static_cast<std::uint8_t>(buffer[at]);
      cell.Attr = static_cast<std::uint8_t>(buffer[at + 1]);
      // The buffer holds no blink flag, so restored cells come back steady.
      cell.Blink = false;
    }
  }
}

void SetRectAttribute(int top, int left, int bottom, int right, int attribute) {
  platform::ScreenMemory& screen = Pc().Screen;
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column)
      if (platform::ScreenMemory::OnScreen(row, column)) {
        screen.At(row, column).Attr = static_cast<std::uint8_t>(attribute);
        screen.At(row, column).Blink = false;
      }
}

void DrawFrame(int top, int left, int bottom, int right, int foreground, int background,
               std::string_view frame, bool fill) {
  if (frame.size() < 9) frame = "┌─┐│ │└─┘"_dos;
  // A frame needs at least 3 rows and 3 columns and must stay below row 1; otherwise nothing is
  // drawn and the pointer is not touched.
  if (right - 2 < left || bottom - 2 < top || left < 1 || top < 2 ||
      right > platform::kScreenColumns || bottom > platform::kScreenRows)
    return;
  HidePointer();
  SetColors(foreground, background);
  const auto inner = static_cast<std::size_t>(right - left - 1);
  SetCursor(top, left);
  WriteText(std::string(1, frame[0]) + std::string(inner, frame[1]) + frame[2]);
  SetCursor(bottom, left);
  WriteText(std::string(1, frame[6]) + std::string(inner, frame[7]) + frame[8]);
  for (int row = top + 1; row < bottom; ++row) {
    SetCursor(row, left);
    WriteText(std::string(1, frame[3]));
    if (fill) WriteText(std::string(inner, frame[4]));
    SetCursor(row, right);
    WriteText(std::string(1, frame[5]));
  }
  // The cursor is left on the first inner cell, ready for the caller's text.
  SetCursor(top + 1, left + 1);
  ShowPointer();
}

std::int16_t TestShiftKey(int bit) {
  if (bit < 0 || bit > 7) return 0;
  return (Pc().ShiftFlags() >> bit) & 1 ? -1 : 0;
}

// The two tables run in parallel: Alt+F has scan code 33 at index 23, where the characters hold F.
// Letters come out in upper case, and keys not in the table give 0.
char AltKeyLetter(Key key) {
  static constexpr unsigned char kScanCodes[] = {
      120, 121, 122, 123, 124, 125, 126, 127, 128, 129,  // Alt+1 .. Alt+0
      16,  17,  18,  19,  20,  21,  22,  23,  24,  25,   // Alt+Q .. Alt+P
      30,  31,  32,  33,  34,  35,  36,  37,  38,        // Alt+A .. Alt+L
      44,  45,  46,  47,  48,  49,  50,                  // Alt+Z .. Alt+M
      130, 131};                                         // Alt+- and Alt+=
  static constexpr std::string_view kCharacters = "1234567890QWERTYUIOPASDFGHJKLZXCVBNM-=";
  static_assert(sizeof(kScanCodes) == kCharacters.size(), "one character for each scan code");
  if (key.IsNone()) return 0;
  for (std::size_t i = 0; i < sizeof(kScanCodes); ++i)
    if (kScanCodes[i] == key.Byte()) return kCharacters[i];
  return 0;
}

}  // namespace kx::inline toolkit
