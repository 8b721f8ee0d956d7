#include "recorder/activity/program_focus.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

namespace kx::inline recorder {

TerminalPlace PlaceOnTerminal(pid_t pid, const std::filesystem::path& proc) {
  std::ifstream stat(proc / std::to_string(pid) / "stat");
  std::string line;
  if (!std::getline(stat, line)) return TerminalPlace::Gone;  // any user may read it
  // The name in parentheses may hold anything, so the fields are counted from its end:
  // state, ppid, pgrp, session, tty_nr, tpgid.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return TerminalPlace::Gone;
  std::istringstream rest(line.substr(close + 1));
  std::string state;
  long long ppid = 0, group = 0, session = 0, tty = 0, foreground = 0;
  if (!(rest >> state >> ppid >> group >> session >> tty >> foreground)) return TerminalPlace::Gone;
  if (tty == 0) return TerminalPlace::NoTerminal;
  return group == foreground ? TerminalPlace::Foreground : TerminalPlace::Background;
}

ProgramFocus::ProgramFocus(std::unique_ptr<WindowFocusSource> windows,
                           std::function<void(const std::string&)> say, std::filesystem::path proc)
    : Windows(std::move(windows)), Say(std::move(say)), Proc(std::move(proc)) {}

void ProgramFocus::NewLook() { WindowRead = false; }

bool ProgramFocus::InFront(const std::string& dosName, const std::vector<pid_t>& processes) {
  bool onTerminal = false, present = false;
  for (const pid_t pid : processes) {
    const TerminalPlace place = PlaceOnTerminal(pid, Proc);
    if (place == TerminalPlace::Foreground) return true;
    onTerminal = onTerminal || place == TerminalPlace::Background;
    present = present || place != TerminalPlace::Gone;
  }
  if (!present) return false;  // it ended since the look saw it
  // A program started from a terminal and put in the background (gimp &) may still have the
  // focused window.
  if (const std::optional<pid_t> focused = Focused())
    return std::find(processes.begin(), processes.end(), *focused) != processes.end();
  if (onTerminal) return false;
  if (Told.insert(dosName).second)
    Say("no focus can be read for " + dosName + " (terminal: no controlling terminal" +
        (Windows ? "; " + Windows->Missing() : std::string()) +
        "): its uses are recorded while it runs, as without --focus");
  return true;
}

std::optional<pid_t> ProgramFocus::Focused() {
  if (!Windows) return std::nullopt;
  if (!WindowRead) {
    WindowRead = true;
    FocusedPid = Windows->FocusedProcess();
  }
  return FocusedPid;
}

}  // namespace kx::inline recorder
