#include "toolkit/key.h"

#include "platform/pc.h"
#include "toolkit/screen.h"

namespace kx::inline toolkit {

Key ReadKey(Screen& screen) { return Key::Of(screen.Pc.ReadKeystroke()); }

}  // namespace kx::inline toolkit
