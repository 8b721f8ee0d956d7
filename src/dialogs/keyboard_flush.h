#pragma once
// Keys typed ahead must not answer a dialog that the user has not seen yet.

namespace kx::inline dialogs {

// Discards every keystroke typed ahead.
void FlushKeyboard();

}  // namespace kx::inline dialogs
