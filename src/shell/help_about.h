#pragma once
// The three help pages and the about box: modal windows of fixed text.

#include "dialogs/session.h"
#include "toolkit/key.h"

namespace kx::inline shell {

// Runs the help window from opening to closing; it always opens on page 1.
void ShowHelp(Session& session);
// Blanks the page area and writes page 1, 2 or 3.
void DrawHelpPage(Session& session, int page);
// One look at the mouse for the help window's header: Enter, Up, Down or no key.
Key PollHelpMouse(Session& session);

void ShowAbout(Session& session);
// One look at the about box's "< OK >": Enter or no key.
Key PollAboutMouse(Session& session);

}  // namespace kx::inline shell
