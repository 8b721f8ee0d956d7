#include "dialogs/keyboard_flush.h"

#include "platform/pc.h"

namespace kx {

void FlushKeyboard() {
  while (!ReadKeystroke().empty()) {
  }
}

}  // namespace kx
