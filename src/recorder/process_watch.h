#pragma once
// Watching programs through /proc, which any user may read: which of one's own processes run
// now, and the uses that a series of such looks makes.

#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kx {

// The base names the calling user's processes go by: each one's executable (what it runs,
// even after the file was replaced) and its argv[0] (what it was started as, e.g. vi for vim).
std::set<std::string> RunningProgramNames(const std::filesystem::path& proc = "/proc");

struct WatchedUse {
  std::string Program;
  std::time_t Start = 0, Stop = 0;
};

// A use runs from the first look that sees any process of its program to the first look that
// sees none, so processes that overlap make one use.
class UseTracker {
 public:
  explicit UseTracker(const std::vector<std::string>& programs);
  // The uses that ended by this look.
  std::vector<WatchedUse> Observe(const std::set<std::string>& running, std::time_t now);
  // Ends the uses still open at now.
  std::vector<WatchedUse> Finish(std::time_t now);

 private:
  std::map<std::string, std::time_t> OpenSince;  // programs in use now
  std::vector<std::string> Programs;
};

}  // namespace kx
