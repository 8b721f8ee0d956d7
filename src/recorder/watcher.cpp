#include "recorder/watcher.h"

#include <algorithm>

namespace kx {

Watcher::Watcher(std::filesystem::path driveRoot, std::vector<WatchedProgram> programs,
                 std::function<void(const std::string&)> say)
    : DriveRoot(std::move(driveRoot)), Programs(std::move(programs)), Say(std::move(say)) {}

void Watcher::Look(const std::set<std::string>& running, std::time_t now) {
  bool written = true;
  for (const WatchedProgram& program : Programs) {
    const bool runs = std::any_of(program.Commands.begin(), program.Commands.end(),
                                  [&](const std::string& c) { return running.count(c) != 0; });
    auto open = Open.find(program.DosName);
    if (runs && open == Open.end())
      open = Open.emplace(program.DosName, OpenUse(DriveRoot, program.DosName, now)).first;
    if (open == Open.end()) continue;
    if (runs) {
      if (!open->second.Checkpoint(now)) {
        written = false;
        Report(open->second);
      }
    } else if (!open->second.End(now)) {
      written = false;
      Report(open->second);
      Unwritten.push_back(std::move(open->second));
      Open.erase(open);
    } else {
      Open.erase(open);
    }
  }
  // Uses that ended while writing failed are tried again at every look, so a passing failure
  // (a full disk, the data directory removed) loses nothing.
  std::erase_if(Unwritten, [&](OpenUse& use) {
    if (use.Checkpoint(now)) return true;
    written = false;
    Report(use);
    return false;
  });
  if (written && Failing) {
    Failing = false;
    Say("the uses that were waiting are recorded");
  }
}

bool Watcher::Finish(std::time_t now) {
  Look({}, now);
  return Unwritten.empty();
}

std::set<std::string> Watcher::InUse() const {
  std::set<std::string> names;
  for (const auto& [name, use] : Open) names.insert(name);
  return names;
}

void Watcher::Report(const OpenUse& use) {
  if (Failing) return;
  Failing = true;
  Say("a use of " + use.DosName() + " is not recorded yet: " + use.Problem() + "; trying again");
}

}  // namespace kx
