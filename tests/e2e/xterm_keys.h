#pragma once
// Keys as an xterm sends them, for the end-to-end tests.

namespace kx::e2e {

constexpr const char* kF1 = "\x1bOP";
constexpr const char* kF2 = "\x1bOQ";
constexpr const char* kF3 = "\x1bOR";
constexpr const char* kF4 = "\x1bOS";
constexpr const char* kF5 = "\x1b[15~";
constexpr const char* kF6 = "\x1b[17~";
constexpr const char* kF7 = "\x1b[18~";
constexpr const char* kF8 = "\x1b[19~";
constexpr const char* kF9 = "\x1b[20~";
constexpr const char* kF10 = "\x1b[21~";
constexpr const char* kPgDn = "\x1b[6~";
constexpr const char* kPgUp = "\x1b[5~";
constexpr const char* kDown = "\x1b[B";
constexpr const char* kRight = "\x1b[C";
constexpr const char* kEnter = "\r";
constexpr const char* kEscape = "\x1b";
// Alt+F from a terminal without modifier reports: ESC, then the letter.
constexpr const char* kAltF =
    "\x1b"
    "f";

}  // namespace kx::e2e
