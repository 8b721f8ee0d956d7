// Arbitrary bytes never crash or hang the input decoder, every event it gives is one a PC
// could give, and a sequence with a final byte it does not know never becomes a keystroke.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/terminal/input_decoder.h"

namespace {

using kx::platform::InputDecoder;
using kx::platform::InputEvent;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckEvents(const InputDecoder& decoder, std::size_t size) {
  Check(decoder.Events.size() <= size + 2);
  for (const InputEvent& event : decoder.Events) {
    if (event.What == InputEvent::Kind::Mouse) {
      Check(event.Row >= 1 && event.Row <= 25 && event.Column >= 1 && event.Column <= 80);
      Check((event.Buttons & ~7) == 0);
    }
    if (event.What == InputEvent::Kind::Key || event.What == InputEvent::Kind::AltKey) {
      const std::string& k = event.Keystroke;
      Check(k.size() == 1 || (k.size() == 2 && k[0] == '\0' && k[1] != '\0'));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputDecoder decoder;
  for (std::size_t i = 0; i < size; ++i) {
    // A byte 0xFE now and then stands for a pause long enough to end a lone Esc.
    if (data[i] == 0xFE)
      decoder.Timeout(InputDecoder::kEscapeWaitMs);
    else
      decoder.Add(data[i]);
  }
  decoder.Timeout(InputDecoder::kEscapeWaitMs);
  Check(!decoder.Pending());
  CheckEvents(decoder, size);

  // The same bytes as the parameters of a CSI sequence with an unknown final byte.
  InputDecoder unknown;
  std::string sequence = "\x1b[";
  for (std::size_t i = 0; i < size; ++i) sequence += static_cast<char>(0x30 + (data[i] & 0x0F));
  for (char final : std::string("gijklmnoprstvwxyz")) {
    for (char c : sequence + final) unknown.Add(static_cast<std::uint8_t>(c));
    unknown.Timeout(InputDecoder::kEscapeWaitMs);
  }
  for (const InputEvent& event : unknown.Events)
    Check(event.What == InputEvent::Kind::KittyAnswer || event.What == InputEvent::Kind::Mouse);
  return 0;
}
