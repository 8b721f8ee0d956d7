#pragma once
// The program's menu bar and its only event loop on the main screen.

namespace kx {

// Defines, lays out, colours and draws the menu bar and shows the pointer.
void SetUpMenuBar();
[[noreturn]] void CommandLoop();

}  // namespace kx
