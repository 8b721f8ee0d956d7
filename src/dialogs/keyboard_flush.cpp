/*
 * Reads and drops waiting keys until a read returns none.
 */
#include "dialogs/keyboard_flush.h"

#include "toolkit/key.h"

namespace kx::inline dialogs {

void FlushKeyboard() {
  while (!ReadKey().IsNone()) {
  }
}

}  // namespace kx::inline dialogs
