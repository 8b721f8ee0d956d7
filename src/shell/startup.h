#pragma once
// From the program's start until the main screen stands.

#include "dialogs/session.h"

namespace kx::inline shell {

// The program's entry: start-up, then the menu bar and the command loop; never returns.
[[noreturn]] void StartUp(Session& session);
int DetectColorDisplay(Session& session);
void DrawMainScreen(Session& session);
void DrawTitlePanel(Session& session);

}  // namespace kx::inline shell
