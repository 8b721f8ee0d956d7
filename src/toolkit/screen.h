#pragma once
// Everything the toolkit keeps between calls: the machine it draws on, its windows, the menu
// bar and the mouse. The program makes one and hands it to every toolkit call; a test makes
// its own.

#include "platform/pc.h"
#include "toolkit/menu_tables.h"
#include "toolkit/mouse.h"
#include "toolkit/window.h"

namespace kx::inline toolkit {

struct Screen {
  explicit Screen(platform::Machine& machine);
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  platform::Pc Pc;
  WindowTable Windows;
  MenuTable Menus;
  MenuActivation Activation;
  MouseState Mouse;
};

}  // namespace kx::inline toolkit
