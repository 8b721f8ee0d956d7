/*
 * Draws the parts that dialogs have in common and handles the mouse on their buttons. The drawing
 * functions work through the current colours and cursor, and several leave the normal pair set, so
 * callers choose their colours again afterwards. The waiting functions poll the pointer and
 * keyboard in a loop and return once the button is released or left, or the dialog is confirmed.
 */
#include "dialogs/dialog_parts.h"

#include <string>

#include "dialogs/app_state.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "toolkit/mouse.h"

namespace kx::inline dialogs {

namespace {

// The last column is column + width - 1: a six-character button at column 38 covers 38 to 43.
bool OnButton(const PointerReading& pointer, int row, int column, int width) {
  return Rect{row, column, row, column + width - 1}.Contains(pointer.Row, pointer.Column);
}

constexpr std::string_view kOk = "< OK >";
constexpr int kOkRow = 14;

}  // namespace

bool PressedOn(const Rect& button) {
  const PointerReading again = ReadPointer();
  return again.Left && button.Contains(again.Row, again.Column);
}

WindowParams DialogWindow(const Rect& inside, int textForeground) {
  return WindowParams{.Inside = inside,
                      .Colors = {.TextForeground = textForeground,
                                 .TextBackground = 0,
                                 .FrameForeground = App().Colors.AccentInk,
                                 .FrameBackground = 7,
                                 .TitleColor = 15},
                      .Flags = {.Border = WindowBorder::Double},
                      .Title = ""};
}

void ClearPageArea() {
  SetNormalColors();
  for (int row = 6; row <= 22; ++row) {
    SetCursor(row, 3);
    WriteLine(std::string(74, ' '));
  }
}

// The separator takes the caller's current colours, while the text below it is in the normal pair.
// The end pieces lie outside left and right: 30 and 51 draw columns 29 to 52.
void DrawButtonBar(int row, int left, int right, int column, std::string_view text) {
  std::string separator{"╠"_dos};
  for (int i = left; i <= right; ++i) separator += "═"_dos;
  separator += "╣"_dos;
  SetCursor(row, left - 1);
  WriteLine(separator);
  SetNormalColors();
  SetCursor(row + 1, column);
  WriteLine(text);
}

void NextLine(int& row, int column) {
  ++row;
  SetCursor(row, column);
}

void PressButton(int row, int column, int restForeground, int restBackground, int pressedForeground,
                 int pressedBackground, std::string_view text) {
  const int width = static_cast<int>(text.size());
  HidePointer();
  SetColors(pressedForeground, pressedBackground);
  SetCursor(row, column);
  WriteLine(text);
  // Ends on release and also when the pointer slides off the button. The caller is not told which,
  // and gets control back with the button drawn at rest.
  for (;;) {
    const PointerReading pointer = ReadPointer();
    if (!pointer.Left || !OnButton(pointer, row, column, width)) break;
  }
  SetColors(restForeground, restBackground);
  SetCursor(row, column);
  WriteLine(text);
  ShowPointer();
}

void WaitForOk(int column) {
  const int width = static_cast<int>(kOk.size());
  for (;;) {
    const Key key = ReadKey();
    bool clicked = false;
    // Position and button come from two separate readings; the key was read before them, so an
    // Enter typed during the click still ends the wait.
    if (OnButton(ReadPointer(), kOkRow, column, width) && ReadPointer().Left) {
      // The pointer stays visible here, unlike PressButton.
      SetCursor(kOkRow, column);
      SetInverseColors();
      WriteLine(kOk);
      for (;;) {
        const PointerReading pointer = ReadPointer();
        if (!pointer.Left || !OnButton(pointer, kOkRow, column, width)) break;
      }
      SetNormalColors();
      SetCursor(kOkRow, column);
      WriteLine(kOk);
      clicked = true;
    }
    if (key == keys::kEnter || clicked) return;
  }
}

}  // namespace kx::inline dialogs
