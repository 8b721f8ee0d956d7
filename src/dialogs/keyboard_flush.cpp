#include "dialogs/keyboard_flush.h"

#include "dialogs/session.h"
#include "toolkit/key.h"

namespace kx::inline dialogs {

void FlushKeyboard(Session& session) {
  while (!ReadKey(session).IsNone()) {
  }
}

}  // namespace kx::inline dialogs
