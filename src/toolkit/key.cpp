#include "toolkit/key.h"

#include "platform/pc.h"

namespace kx {

Key ReadKey() { return Key::Of(ReadKeystroke()); }

}  // namespace kx
