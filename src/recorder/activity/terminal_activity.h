#pragma once
// The last input on a terminal, as `w` shows it: the access time of the terminal's device,
// which the kernel moves on when a program reads input from it. The kernel keeps it to 8
// seconds (it changes the time only when more than its last 3 bits differ), so the last input
// lies up to 8 seconds after the time read.

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kx::inline recorder {

// A controlling terminal (its device number) and a process that has it.
struct Terminal {
  dev_t Device = 0;
  pid_t Process = 0;
  friend bool operator==(const Terminal&, const Terminal&) = default;
};

// The controlling terminal of a process, from its /proc entry; nullopt when it has none.
std::optional<Terminal> ControllingTerminal(pid_t pid, const std::filesystem::path& proc = "/proc");

// The latest access time of the terminals' devices; nullopt when none can be read, with why
// set to the reason.
std::optional<std::time_t> LastInput(const std::vector<Terminal>& terminals, std::string& why,
                                     const std::filesystem::path& proc = "/proc");

}  // namespace kx::inline recorder
