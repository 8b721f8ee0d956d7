#include "toolkit/window.h"

namespace kx {

void ResetWindowState() {}

}  // namespace kx
