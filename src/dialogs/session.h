#pragma once
// One run of the program: its screen and what the user has chosen so far. Made once by main
// (or a test) and handed to every dialog, report and command.

#include "dialogs/app_state.h"
#include "toolkit/screen.h"

namespace kx::inline dialogs {

struct Session : Screen {
  explicit Session(platform::Machine& machine) : Screen(machine) {}

  AppState App;
  // Reports running, innermost last: inside one, a device error the user gives up on
  // abandons the report; outside, it ends the program.
  int ReportDepth = 0;
};

}  // namespace kx::inline dialogs
