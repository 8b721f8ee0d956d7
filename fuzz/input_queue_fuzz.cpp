// Whatever a terminal sends and however the program polls, the keyboard buffer never holds
// more than the PC's 15 keys, what waits behind a held change stays bounded, and a program
// that goes on polling sees every held change through in a bounded number of polls.
#include <cstddef>
#include <cstdint>

#include "platform/terminal/input_decoder.h"
#include "platform/terminal/input_queue.h"

namespace {

using kx::platform::InputDecoder;
using kx::platform::InputQueue;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void Deliver(InputDecoder& decoder, InputQueue& queue) {
  for (const auto& event : decoder.Events) queue.Push(event);
  decoder.Events.clear();
  Check(queue.KeysWaiting() <= InputQueue::kKeyBufferSize);
}

void PollOnce(InputQueue& queue, std::uint8_t kind) {
  switch (kind % 3) {
    case 0:
      queue.ReadKeystroke();
      break;
    case 1:
      queue.ShiftFlags();
      break;
    default:
      queue.ReadPointer();
      break;
  }
  Check(queue.KeysWaiting() <= InputQueue::kKeyBufferSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputDecoder decoder;
  InputQueue queue;
  for (std::size_t i = 0; i < size; ++i) {
    // 0xFD and the byte after it: one poll of the program; 0xFE: a pause that ends a lone Esc.
    if (data[i] == 0xFD && i + 1 < size) {
      PollOnce(queue, data[++i]);
    } else if (data[i] == 0xFE) {
      decoder.Timeout(InputDecoder::kEscapeWaitMs);
    } else {
      decoder.Add(data[i]);
    }
    Deliver(decoder, queue);
  }
  decoder.Timeout(InputDecoder::kEscapeWaitMs);
  Deliver(decoder, queue);
  // A program that reads the keyboard, the shift flags and the pointer in turn.
  int rounds = 0;
  for (; queue.Busy() && rounds < 4000; ++rounds)
    for (std::uint8_t kind = 0; kind < 3; ++kind) PollOnce(queue, kind);
  Check(!queue.Busy());
  // And one that only ever reads the keyboard gets its keys too.
  int reads = 0;
  while (queue.KeysWaiting() > 0 && reads < 100) {
    queue.ReadKeystroke();
    ++reads;
  }
  Check(queue.KeysWaiting() == 0);
  return 0;
}
