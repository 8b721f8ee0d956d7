/*
 * Wraps the machine's keystroke text, so empty text becomes no key.
 */
#include "toolkit/key.h"

#include "platform/pc.h"

namespace kx::inline toolkit {

Key ReadKey() { return Key::Of(ReadKeystroke()); }

}  // namespace kx::inline toolkit
