#pragma once
// A fixture for dialogs that open over the main screen: a stand-in for that screen to open
// them on, and reading parts of the colour maps.

#include <cstddef>
#include <string>

#include "dialogs/app_state.h"
#include "platform/pc.h"
#include "support/program_test.h"
#include "toolkit/mouse.h"

namespace kx::testing {

class MainScreenDialogTest : public ProgramTest {
 protected:
  // A stand-in for the main screen: shaded background and the status line's fields, with
  // the mouse pointer shown as the command loop leaves it.
  void DrawBackdrop(const std::string& fileField = "No selection") {
    LoadColorScheme(Ui, 1);
    SetInverseColors(Ui);
    for (int row = 2; row <= 25; ++row) {
      Ui.Pc.SetCursor(row, 1);
      Ui.Pc.WriteText(std::string(80, '\xB2'));
    }
    SetValueColors(Ui);
    Ui.Pc.SetCursor(21, 21);
    Ui.Pc.WriteText(fileField);
    SetLabelColors(Ui);
    Ui.Pc.SetCursor(21, 37);
    Ui.Pc.WriteText("Start:");
    Ui.Pc.SetCursor(21, 54);
    Ui.Pc.WriteText("End:");
    ResetMouse(Ui);
    ShowPointer(Ui);
  }

  // The dialog flushes what was typed before it stood; the script goes on once it polls
  // the mouse.
  void WhenOpen() { Machine.MouseAt(1, 1, 0); }

  // Rows top to bottom, columns left to right of a ForegroundMap or BackgroundMap, each row
  // ended by "\n".
  static std::string Region(const std::string& map, int top, int left, int bottom, int right) {
    std::string out;
    for (int row = top; row <= bottom; ++row)
      out += map.substr(static_cast<std::size_t>((row - 1) * 81 + left - 1),
                        static_cast<std::size_t>(right - left + 1)) +
             "\n";
    return out;
  }
};

}  // namespace kx::testing
