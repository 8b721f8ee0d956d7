#include "recorder/activity/terminal_activity.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>

namespace kx::inline recorder {

namespace fs = std::filesystem;

namespace {

// Where the device node of a terminal usually is: the pseudo-terminals, the consoles and the
// serial lines.
std::optional<fs::path> DevicePath(dev_t device) {
  const unsigned major = ::major(device), minor = ::minor(device);
  if (major >= 136 && major <= 143)
    return "/dev/pts/" + std::to_string((major - 136) * 256 + minor);
  if (major == 4 && minor < 64) return "/dev/tty" + std::to_string(minor);
  if (major == 4) return "/dev/ttyS" + std::to_string(minor - 64);
  return std::nullopt;
}

std::optional<struct stat> DeviceStatus(const fs::path& path, dev_t device) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode) || info.st_rdev != device)
    return std::nullopt;
  return info;
}

// The device's status: by its usual node, else through the process's standard files, which
// for a program started in a terminal are that terminal.
std::optional<struct stat> TerminalStatus(const Terminal& terminal, const fs::path& proc) {
  if (const auto path = DevicePath(terminal.Device))
    if (const auto info = DeviceStatus(*path, terminal.Device)) return info;
  const fs::path fds = proc / std::to_string(terminal.Process) / "fd";
  for (const char* fd : {"0", "1", "2"})
    if (const auto info = DeviceStatus(fds / fd, terminal.Device)) return info;
  return std::nullopt;
}

}  // namespace

std::optional<Terminal> ControllingTerminal(pid_t pid, const fs::path& proc) {
  std::ifstream stat(proc / std::to_string(pid) / "stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  // The name in parentheses may hold anything, so the fields are counted from its end:
  // state, ppid, pgrp, session, tty_nr.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream rest(line.substr(close + 1));
  std::string state;
  long long ppid = 0, group = 0, session = 0, tty = 0;
  if (!(rest >> state >> ppid >> group >> session >> tty) || tty == 0) return std::nullopt;
  return Terminal{static_cast<dev_t>(tty), pid};
}

std::optional<std::time_t> LastInput(const std::vector<Terminal>& terminals, std::string& why,
                                     const fs::path& proc) {
  std::optional<std::time_t> last;
  for (const Terminal& terminal : terminals)
    if (const auto info = TerminalStatus(terminal, proc))
      last = std::max(last.value_or(info->st_atim.tv_sec), info->st_atim.tv_sec);
  if (!last)
    why = terminals.empty() ? "no controlling terminal" : "its terminal's device cannot be read";
  return last;
}

}  // namespace kx::inline recorder
