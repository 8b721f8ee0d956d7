#pragma once
// Keys typed ahead must not answer a dialog that the user has not seen yet.

namespace kx::inline dialogs {

struct Session;

// Discards every keystroke typed ahead.
void FlushKeyboard(Session& session);

}  // namespace kx::inline dialogs
