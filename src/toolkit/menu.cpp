#include "toolkit/menu.h"

namespace kx {

void ResetMenuBarState() {}

}  // namespace kx
