#include "dialogs/dialog_parts.h"

#include <string>

#include "dialogs/app_state.h"
#include "dialogs/session.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "toolkit/mouse.h"

namespace kx::inline dialogs {

namespace {

bool OnButton(const PointerReading& pointer, int row, int column, int width) {
  return Rect{row, column, row, column + width - 1}.Contains(pointer.Row, pointer.Column);
}

constexpr std::string_view kOk = "< OK >";
constexpr int kOkRow = 14;

}  // namespace

bool PressedOn(Session& session, const Rect& button) {
  const PointerReading again = ReadPointer(session);
  return again.Left && button.Contains(again.Row, again.Column);
}

WindowParams DialogWindow(Session& session, const Rect& inside, int textForeground) {
  return WindowParams{.Inside = inside,
                      .Colors = {.TextForeground = textForeground,
                                 .TextBackground = 0,
                                 .FrameForeground = session.App.Colors.AccentInk,
                                 .FrameBackground = 7,
                                 .TitleColor = 15},
                      .Flags = {.Border = WindowBorder::Double},
                      .Title = ""};
}

void ClearPageArea(Session& session) {
  SetNormalColors(session);
  for (int row = 6; row <= 22; ++row) {
    session.Pc.SetCursor(row, 3);
    session.Pc.WriteLine(std::string(74, ' '));
  }
}

void DrawButtonBar(Session& session, int row, int left, int right, int column,
                   std::string_view text) {
  std::string separator{"╠"_dos};
  for (int i = left; i <= right; ++i) separator += "═"_dos;
  separator += "╣"_dos;
  session.Pc.SetCursor(row, left - 1);
  session.Pc.WriteLine(separator);
  SetNormalColors(session);
  session.Pc.SetCursor(row + 1, column);
  session.Pc.WriteLine(text);
}

void NextLine(Session& session, int& row, int column) {
  ++row;
  session.Pc.SetCursor(row, column);
}

void PressButton(Session& session, int row, int column, int restForeground, int restBackground,
                 int pressedForeground, int pressedBackground, std::string_view text) {
  const int width = static_cast<int>(text.size());
  HidePointer(session);
  session.Pc.SetColors(pressedForeground, pressedBackground);
  session.Pc.SetCursor(row, column);
  session.Pc.WriteLine(text);
  for (;;) {
    const PointerReading pointer = ReadPointer(session);
    if (!pointer.Left || !OnButton(pointer, row, column, width)) break;
  }
  session.Pc.SetColors(restForeground, restBackground);
  session.Pc.SetCursor(row, column);
  session.Pc.WriteLine(text);
  ShowPointer(session);
}

void WaitForOk(Session& session, int column) {
  const int width = static_cast<int>(kOk.size());
  for (;;) {
    const Key key = ReadKey(session);
    bool clicked = false;
    if (OnButton(ReadPointer(session), kOkRow, column, width) && ReadPointer(session).Left) {
      // The pointer stays visible here, unlike PressButton.
      session.Pc.SetCursor(kOkRow, column);
      SetInverseColors(session);
      session.Pc.WriteLine(kOk);
      for (;;) {
        const PointerReading pointer = ReadPointer(session);
        if (!pointer.Left || !OnButton(pointer, kOkRow, column, width)) break;
      }
      SetNormalColors(session);
      session.Pc.SetCursor(kOkRow, column);
      session.Pc.WriteLine(kOk);
      clicked = true;
    }
    if (key == keys::kEnter || clicked) return;
  }
}

}  // namespace kx::inline dialogs
