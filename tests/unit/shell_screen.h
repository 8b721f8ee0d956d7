#pragma once
// Screens as a person reads them, for the shell's golden tests: trailing blanks are dropped
// so the golden text can be written out without them.

#include <sstream>
#include <string>
#include <string_view>

namespace kx::testing {

inline std::string WithoutTrailingBlanks(const std::string& screen) {
  std::istringstream in(screen);
  std::string out, line;
  while (std::getline(in, line)) {
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
  }
  return out;
}

// Golden text written as a raw literal that opens with a new line.
inline std::string Golden(std::string_view text) {
  if (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  return std::string(text);
}

}  // namespace kx::testing
