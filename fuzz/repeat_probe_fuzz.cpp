// Arbitrary bytes from the terminal during the start-up probe never crash it, come back in
// the same order whether they arrive at once or byte by byte, and are never made up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/repeat_probe.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  kx::platform::RepeatProbe whole(true), bytewise(true);
  whole.Add(input);
  for (char c : input) bytewise.Add(std::string_view(&c, 1));
  const std::string other = whole.TakeOtherInput();
  Check(other == bytewise.TakeOtherInput());
  Check(whole.Repeats() == bytewise.Repeats());
  Check(other.size() <= input.size());
  if (input.find('\x1b') == std::string_view::npos) Check(other == input);
  // What is given back is the input with some answers taken out: a subsequence of it.
  std::size_t at = 0;
  for (char c : other) {
    at = input.find(c, at);
    Check(at != std::string_view::npos);
    ++at;
  }
  return 0;
}
