/*
 * Builds a Screen on the given machine, then initialises its windows.
 */
#include "toolkit/screen.h"

namespace kx::inline toolkit {

Screen::Screen(platform::Machine& machine) : Pc(machine) { InitWindows(*this); }

}  // namespace kx::inline toolkit
