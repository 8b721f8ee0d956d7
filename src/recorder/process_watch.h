#pragma once
// Watching programs through /proc, which any user may read: which of one's own processes run
// now.

#include <filesystem>
#include <set>
#include <string>

namespace kx {

// The base names the calling user's processes go by: each one's executable (what it runs,
// even after the file was replaced) and its argv[0] (what it was started as, e.g. vi for vim).
std::set<std::string> RunningProgramNames(const std::filesystem::path& proc = "/proc");

}  // namespace kx
