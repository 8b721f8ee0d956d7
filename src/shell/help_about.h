#pragma once
// The three help pages and the about box: modal windows of fixed text.

#include "toolkit/key.h"

namespace kx::inline shell {

// Runs the help window from opening to closing; it always opens on page 1.
void ShowHelp();
// Blanks the page area and writes page 1, 2 or 3.
void DrawHelpPage(int page);
// One look at the mouse for the help window's header: Enter, Up, Down or no key.
Key PollHelpMouse();

void ShowAbout();
// One look at the about box's "< OK >": Enter or no key.
Key PollAboutMouse();

}  // namespace kx::inline shell
