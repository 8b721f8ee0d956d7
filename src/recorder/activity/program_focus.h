#pragma once
// Whether a program is in front, for --focus: one of its processes is in its terminal's
// foreground process group (a job stopped with Ctrl+Z or put in the background is not), or
// owns the window that has the focus under X. When neither can be read for a program (no
// terminal, no window manager that names the active window), it counts as in front, as
// without --focus, and the user is told once for that program what is missing.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kx::inline recorder {

enum class TerminalPlace { Foreground, Background, NoTerminal, Gone };

// Whether the process's group is the foreground group of its controlling terminal (fields
// pgrp and tpgid of /proc/PID/stat). Gone: the process ended since it was seen.
TerminalPlace PlaceOnTerminal(pid_t pid, const std::filesystem::path& proc = "/proc");

// The process whose window has the focus, for a whole display.
class WindowFocusSource {
 public:
  virtual ~WindowFocusSource() = default;
  // The process that owns the focused window; 0 when no window has the focus or the window
  // names no process. nullopt when this source cannot tell now; then Missing() says why.
  virtual std::optional<pid_t> FocusedProcess() = 0;
  virtual std::string Missing() const = 0;
};

class ProgramFocus {
 public:
  // windows: nullptr for the terminal rule alone.
  ProgramFocus(std::unique_ptr<WindowFocusSource> windows,
               std::function<void(const std::string&)> say, std::filesystem::path proc = "/proc");

  // Forgets the focused window, which is read at most once a look.
  void NewLook();
  // For the program filed as dosName, whose processes these are.
  bool InFront(const std::string& dosName, const std::vector<pid_t>& processes);

 private:
  std::optional<pid_t> Focused();

  std::unique_ptr<WindowFocusSource> Windows;
  std::function<void(const std::string&)> Say;
  std::filesystem::path Proc;
  bool WindowRead = false;
  std::optional<pid_t> FocusedPid;
  std::set<std::string> Told;  // the data file names told what is missing
};

}  // namespace kx::inline recorder
