#pragma once
// The pieces that all dialogs share: the help page area, the separator-and-button line, the
// pressed-button feedback, the wait for "< OK >", and the wait for a key or a click.

#include <string_view>

#include "toolkit/key.h"
#include "toolkit/window.h"

namespace kx::inline dialogs {

// Waits for a keystroke or for a click that pollMouse gives as a key (no key for none); the
// click wins when both come at once.
template <class PollMouse>
Key NextKeyOrClick(PollMouse&& pollMouse) {
  for (;;) {
    const Key key = ReadKey();
    const Key click = pollMouse();
    if (!click.IsNone()) return click;
    if (!key.IsNone()) return key;
  }
}

// The window of a dialog box: a double frame in the scheme's accent colour on light grey, its
// text of the given colour on black, no title.
WindowParams DialogWindow(const Rect& inside, int textForeground);

void ClearPageArea();
void DrawButtonBar(int row, int left, int right, int column, std::string_view text);
void NextLine(int& row, int column);
void PressButton(int row, int column, int restForeground, int restBackground, int pressedForeground,
                 int pressedBackground, std::string_view text);
// True when the pointer, read again, is still on the button with the left button down: the
// click rule of the buttons that answer at once.
bool PressedOn(const Rect& button);
// Returns when Enter is typed or "< OK >" at row 14, column is clicked.
void WaitForOk(int column);

}  // namespace kx::inline dialogs
