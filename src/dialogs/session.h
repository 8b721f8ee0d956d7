#pragma once
// One run of the program: its screen and what the user has chosen so far. Made once by main
// (or a test) and handed to every dialog, report and command.

#include "dialogs/app_state.h"
#include "toolkit/screen.h"

namespace kx::inline dialogs {

struct Session : Screen {
  explicit Session(platform::Machine& machine) : Screen(machine) {}

  AppState App;
};

}  // namespace kx::inline dialogs
