#pragma once
// How failures travel: a failing operation throws its DOS error code to the active handler;
// ending the program unwinds to main.

#include <cstdint>
#include <string>

namespace kx::inline platform {

// DOS and BASIC run-time error codes that the program and its platform raise.
namespace error_code {
inline constexpr std::int16_t kOverflow = 6;
inline constexpr std::int16_t kOutOfMemory = 7;
inline constexpr std::int16_t kDeviceTimeout = 24;  // printer not ready
inline constexpr std::int16_t kDeviceFault = 25;    // write fault
inline constexpr std::int16_t kOutOfPaper = 27;
inline constexpr std::int16_t kFileNotFound = 53;
inline constexpr std::int16_t kDeviceIoError = 57;
inline constexpr std::int16_t kDiskFull = 61;
inline constexpr std::int16_t kPermissionDenied = 70;
inline constexpr std::int16_t kDiskNotReady = 71;
inline constexpr std::int16_t kPathNotFound = 76;
inline constexpr std::int16_t kMenuTitleState = 3000;
}  // namespace error_code

// A failed file, printer, device or arithmetic operation.
struct RuntimeError {
  std::int16_t Code;
};

// The program has ended; main restores the terminal and prints LastLine.
struct ProgramEnd {
  int Status;
  std::string LastLine;
};

}  // namespace kx::inline platform
