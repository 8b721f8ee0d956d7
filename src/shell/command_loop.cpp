#include "shell/command_loop.h"

#include "platform/pc.h"

namespace kx {

// Placeholder until the menu bar lands: polls the keyboard and does nothing.
void SetUpMenuBar() {}

void CommandLoop() {
  for (;;) ReadKeystroke();
}

}  // namespace kx
