#pragma once
// Keystroke texts as the PC's keyboard gives them: one character, or 0 and the scan code.

#include <string>

namespace kx::testing {

inline std::string Extended(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }
// F1 to F10.
inline std::string FunctionKey(int n) { return Extended(58 + n); }

inline const std::string kEnter = "\r";
inline const std::string kEscape = "\x1b";
inline const std::string kUp = Extended(72);
inline const std::string kDown = Extended(80);
inline const std::string kLeft = Extended(75);
inline const std::string kRight = Extended(77);
inline const std::string kPageUp = Extended(73);
inline const std::string kPageDown = Extended(81);
inline const std::string kHome = Extended(71);
inline const std::string kEnd = Extended(79);

}  // namespace kx::testing
