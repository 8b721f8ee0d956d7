// Arbitrary bytes from the terminal, decoded as the program decodes them while its REP probe
// waits, never crash the probe, and the answer it takes from them does not depend on how the
// bytes were split: arriving at once or byte by byte, the probe decides the same.
#include <cstddef>
#include <cstdint>

#include "platform/terminal/input_decoder.h"
#include "platform/terminal/repeat_probe.h"

namespace {

using kx::platform::InputDecoder;
using kx::platform::InputEvent;
using kx::platform::RepeatProbe;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

struct Outcome {
  bool Answered = false;
  bool Repeats = false;
};

// Feeds the bytes to a decoder and its events to a probe, as the machine does; every `step`
// bytes the events are taken, as a read of that many bytes would.
Outcome Probe(const std::uint8_t* data, std::size_t size, std::size_t step) {
  InputDecoder decoder;
  RepeatProbe probe(true);
  Outcome outcome;
  auto take = [&] {
    for (const InputEvent& event : decoder.Events)
      if (!outcome.Answered && probe.Answer(event)) outcome.Answered = true;
    decoder.Events.clear();
  };
  for (std::size_t i = 0; i < size; ++i) {
    decoder.Add(data[i]);
    if ((i + 1) % step == 0) take();
  }
  decoder.Timeout(InputDecoder::kEscapeWaitMs);
  take();
  outcome.Repeats = outcome.Answered && probe.Repeats();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Outcome whole = Probe(data, size, size == 0 ? 1 : size);
  const Outcome bytewise = Probe(data, size, 1);
  Check(whole.Answered == bytewise.Answered);
  Check(whole.Repeats == bytewise.Repeats);
  return 0;
}
