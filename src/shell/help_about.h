#pragma once
// The three help pages and the about box: modal windows of fixed text.

#include <cstdint>

namespace kx {

// Runs the help window from opening to closing; it always opens on page 1.
void ShowHelp();
// Blanks the page area and writes page 1, 2 or 3.
void DrawHelpPage(int page);
// One look at the mouse for the help window's header: 13, -72, -80 or 0.
std::int16_t PollHelpMouse();

void ShowAbout();
// One look at the about box's "< OK >": 13 or 0.
std::int16_t PollAboutMouse();

}  // namespace kx
