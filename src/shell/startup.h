#pragma once
// From the program's start until the main screen stands.

namespace kx::inline shell {

// The program's entry: start-up, then the menu bar and the command loop; never returns.
[[noreturn]] void StartUp();
int DetectColorDisplay();
void DrawMainScreen();
void DrawTitlePanel();

}  // namespace kx::inline shell
