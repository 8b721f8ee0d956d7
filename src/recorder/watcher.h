#pragma once
// The uses that a series of looks at the running processes makes, kept on the disk as they
// go. A use runs from the first look that sees any process of its program to the first look
// that sees none, so processes that overlap make one use. Each look is told the time.

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "recorder/open_use.h"
#include "recorder/watch_list.h"

namespace kx {

class Watcher {
 public:
  // say: where the watcher tells the user that writing fails, and when it works again.
  Watcher(std::filesystem::path driveRoot, std::vector<WatchedProgram> programs,
          std::function<void(const std::string&)> say);

  // One look: the base names the processes running now go by (RunningProgramNames).
  void Look(const std::set<std::string>& running, std::time_t now);
  // Ends every open use at now. True when every use is on the disk.
  bool Finish(std::time_t now);

  // The programs in use now, by data file name.
  std::set<std::string> InUse() const;

 private:
  void Report(const OpenUse& use);

  std::filesystem::path DriveRoot;
  std::vector<WatchedProgram> Programs;
  std::function<void(const std::string&)> Say;
  std::map<std::string, OpenUse> Open;  // by data file name
  std::vector<OpenUse> Unwritten;       // ended, but not yet on the disk
  bool Failing = false;
};

}  // namespace kx
