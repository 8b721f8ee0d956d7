#include "dialogs/keyboard_flush.h"

#include "toolkit/key.h"

namespace kx {

void FlushKeyboard() {
  while (!ReadKey().IsNone()) {
  }
}

}  // namespace kx
