/*
 * Walks the numbered entries of a proc directory once, keeps those owned by the effective user,
 * and gathers the names each process goes by. For names asked for, it also files process ids and
 * controlling terminals under the matching name, which the two lookup methods then join for a set
 * of commands.
 */
#include "recorder/process_watch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

namespace kx::inline recorder {

namespace fs = std::filesystem;

namespace {

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

bool IsProcessEntry(const std::string& name) {
  // The mask keeps the argument non-negative, as isdigit requires.
  return !name.empty() &&
         std::all_of(name.begin(), name.end(), [](char c) { return std::isdigit(c & 0xFF); });
}

void AddNames(const fs::path& process, const std::set<std::string>& terminalsOf,
              ProcessLook& look) {
  std::set<std::string>& names = look.Names;
  std::error_code error;
  // A zombie has neither, so a program whose processes all ended is gone even before reaping.
  std::string exe = fs::read_symlink(process / "exe", error).string();
  if (!error) {
    // Linux adds this suffix to the link once the running file is removed or replaced;
    // "/usr/bin/vim (deleted)" still counts as vim.
    constexpr std::string_view kDeleted = " (deleted)";
    if (exe.ends_with(kDeleted)) exe.resize(exe.size() - kDeleted.size());
    names.insert(BaseName(exe));
  } else {
    return;  // kernel threads and processes we may not look into
  }
  std::ifstream cmdline(process / "cmdline", std::ios::binary);
  // Arguments are separated by NUL bytes, so reading to the first one gives argv[0]. When it is
  // empty, the process goes by its executable alone.
  std::string first;
  if (std::getline(cmdline, first, '\0') && !first.empty()) names.insert(BaseName(first));
  if (terminalsOf.empty()) return;
  const std::string as = BaseName(first), runs = BaseName(exe);
  const bool asked = terminalsOf.count(runs) != 0, askedAs = !as.empty() && terminalsOf.count(as);
  if (!asked && !askedAs) return;
  const pid_t pid = std::stoi(process.filename().string());
  if (asked) look.Processes[runs].push_back(pid);
  // A vim started as vi is filed under both names if both were asked for; the comparison keeps a
  // process whose names agree from being filed twice.
  if (askedAs && as != runs) look.Processes[as].push_back(pid);
  const auto terminal = ControllingTerminal(pid, process.parent_path());
  if (!terminal) return;
  if (asked) look.Terminals[runs].push_back(*terminal);
  if (askedAs && as != runs) look.Terminals[as].push_back(*terminal);
}

}  // namespace

std::set<std::string> RunningProgramNames(const fs::path& proc) {
  // With no names asked for, no process ids or terminals are gathered.
  return LookAtProcesses({}, proc).Names;
}

std::vector<Terminal> ProcessLook::TerminalsOf(const std::set<std::string>& commands) const {
  std::vector<Terminal> terminals;
  for (const std::string& c : commands)
    if (const auto found = Terminals.find(c); found != Terminals.end())
      terminals.insert(terminals.end(), found->second.begin(), found->second.end());
  return terminals;
}

// A process filed under two of the commands appears twice in the result.
std::vector<pid_t> ProcessLook::ProcessesOf(const std::set<std::string>& commands) const {
  std::vector<pid_t> processes;
  for (const std::string& c : commands)
    if (const auto found = Processes.find(c); found != Processes.end())
      processes.insert(processes.end(), found->second.begin(), found->second.end());
  return processes;
}

ProcessLook LookAtProcesses(const std::set<std::string>& terminalsOf, const fs::path& proc) {
  ProcessLook look;
  const uid_t self = ::geteuid();
  std::error_code error;
  // With an error code given, a directory that cannot be opened yields no entries, and the look
  // comes back empty.
  for (const auto& entry : fs::directory_iterator(proc, error)) {
    if (!IsProcessEntry(entry.path().filename().string())) continue;
    struct stat info {};
    // A process can end between the listing and this stat; it is then skipped.
    if (::stat(entry.path().c_str(), &info) != 0 || info.st_uid != self) continue;
    AddNames(entry.path(), terminalsOf, look);
  }
  return look;
}

}  // namespace kx::inline recorder
