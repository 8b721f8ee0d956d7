#pragma once
// Watching programs through /proc, which any user may read: which of one's own processes run
// now.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "recorder/activity/terminal_activity.h"

namespace kx::inline recorder {

// The base names the calling user's processes go by: each one's executable (what it runs,
// even after the file was replaced) and its argv[0] (what it was started as, e.g. vi for vim).
std::set<std::string> RunningProgramNames(const std::filesystem::path& proc = "/proc");

struct ProcessLook {
  std::set<std::string> Names;  // as RunningProgramNames gives them
  // The controlling terminals of the processes that go by the names asked for, by name.
  std::map<std::string, std::vector<Terminal>> Terminals;
  // The processes that go by the names asked for, by name, with or without a terminal.
  std::map<std::string, std::vector<pid_t>> Processes;

  // The terminals of the processes going by any of commands, of those asked for.
  std::vector<Terminal> TerminalsOf(const std::set<std::string>& commands) const;
  // The processes going by any of commands, of those asked for.
  std::vector<pid_t> ProcessesOf(const std::set<std::string>& commands) const;
};

// One walk through /proc: the names, and the processes and terminals of those going by any of
// terminalsOf (only theirs are read, so a look costs little more than the names alone).
ProcessLook LookAtProcesses(const std::set<std::string>& terminalsOf,
                            const std::filesystem::path& proc = "/proc");

}  // namespace kx::inline recorder
