/*
 * Shows the box for a failed step and turns the user's answer into stay or exit. DeviceErrorBox
 * notes the code for a later GiveUp, draws the box, then asks the keyboard and the mouse in turn
 * until one of them gives Enter or Esc. PollOkCancelMouse reports clicks as keys, so both inputs
 * end in the same test.
 */
#include <string>

#include "dialogs/app_state.h"
#include "dialogs/dialog_parts.h"
#include "platform/pc.h"
#include "reports/recovery.h"
#include "toolkit/mouse.h"
#include "toolkit/window.h"

namespace kx::inline reports {

namespace {

constexpr int kButtonRow = 14;
constexpr int kOkColumn = 28;
constexpr int kCancelColumn = 41;
constexpr std::string_view kOk = "< OK >";
constexpr std::string_view kCancel = "< CANCEL >";

// The end column is excluded: "< OK >" has 6 characters, so from column 28 it covers 28 to 33.
bool OnButton(const PointerReading& pointer, int column, std::string_view text) {
  return pointer.Row == kButtonRow && pointer.Column >= column &&
         pointer.Column < column + static_cast<int>(text.size());
}

// The click rule: a press that starts on the button counts wherever it is released.
bool Pressed(int column, std::string_view text) {
  // A second reading, so the press counts only if the left button is down while the pointer is
  // still on the text.
  const PointerReading again = ReadPointer();
  if (!again.Left || !OnButton(again, column, text)) return false;
  const ColorScheme& c = App().Colors;
  PressButton(kButtonRow, column, c.Ink, c.Paper, c.Paper, c.Ink, text);
  return true;
}

void DrawErrorBox(std::int16_t code) {
  const ColorScheme& c = App().Colors;
  OpenWindow(kErrorBoxHandle, DialogWindow({11, 17, 14, 61}, 7));
  SetColors(c.AccentInk, 7);
  // The 7 blanks between the labels matter: 28 + 6 + 7 = 41, the column from which clicks on
  // cancel are tested.
  DrawButtonBar(13, 17, 61, kOkColumn, "< OK >       < CANCEL >");
  int row = 11;
  SetNormalColors();
  SetCursor(row, 18);
  SetValueColors();
  WriteText(DeviceErrorText(code));
  NextLine(row, 18);
  SetNormalColors();
  WriteText(" Fix problem and hit enter or Esc to abort");
}

}  // namespace

std::string_view DeviceErrorText(std::int16_t code) {
  switch (code) {
    case error_code::kDeviceTimeout:
      return " ** Printer error: cable not attached ** ";
    case error_code::kDeviceFault:
      return " ** Printer error: offline or turned off ** ";
    case error_code::kOutOfPaper:
      return " ** Printer error: out of paper ** ";
    case error_code::kDiskFull:
      return " ** Disk drive is full ** ";
    case error_code::kDeviceIoError:
      return " ** A device I/O error has occurred ** ";
    default:
      return " ** An unknown error has occurred ** ";
  }
}

ErrorOutcome DeviceErrorBox(std::int16_t code) {
  recovery_detail::NoteShownCode(code);
  HidePointer();
  DrawErrorBox(code);
  ShowPointer();
  Key key;
  while (key != keys::kEnter && key != keys::kEscape) {
    key = ReadKey();
    const Key mouse = PollOkCancelMouse();
    if (mouse == keys::kEnter) key = keys::kEnter;
    // Up is only the mouse's sign for cancel; an Up typed on the keyboard does not end the loop.
    if (mouse == keys::kUp) key = keys::kEscape;
  }
  CloseWindow(kErrorBoxHandle);
  return key == keys::kEnter ? ErrorOutcome::Stay : ErrorOutcome::Exit;
}

Key PollOkCancelMouse() {
  const PointerReading pointer = ReadPointer();
  if (OnButton(pointer, kOkColumn, kOk)) return Pressed(kOkColumn, kOk) ? keys::kEnter : Key{};
  if (OnButton(pointer, kCancelColumn, kCancel))
    return Pressed(kCancelColumn, kCancel) ? keys::kUp : Key{};
  return {};
}

}  // namespace kx::inline reports
