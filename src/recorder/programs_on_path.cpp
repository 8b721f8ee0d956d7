/*
 * Splits a PATH value into its directories and tries each command in each of them, as a shell
 * would, until one holds an executable file. The commands that none holds go, in the set's sorted
 * order, into one line of text.
 */
#include "recorder/programs_on_path.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kx::inline recorder {

namespace {

bool ExecutableIn(const std::string& directory, const std::string& command) {
  const std::string file = (directory.empty() ? std::string(".") : directory) + "/" + command;
  struct stat info {};
  // stat follows links, so a link to a program counts; S_ISREG is needed because directories
  // usually carry the execute bit too.
  return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(file.c_str(), X_OK) == 0;
}

}  // namespace

std::vector<std::string> CommandsNotOnPath(const std::set<std::string>& commands,
                                           std::string_view path) {
  std::vector<std::string> directories;
  for (std::size_t start = 0;;) {
    const std::size_t colon = path.find(':', start);
    // "/bin::/opt" gives "/bin", "" and "/opt". For the last part colon is npos, and substr cuts
    // the oversized length at the end.
    directories.emplace_back(path.substr(start, colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  std::vector<std::string> missing;
  for (const std::string& command : commands) {
    bool found = false;
    for (const std::string& directory : directories)
      if ((found = ExecutableIn(directory, command))) break;
    if (!found) missing.push_back(command);
  }
  return missing;
}

std::string NotOnPathMessage(const std::vector<std::string>& commands) {
  if (commands.empty()) return "";
  std::string names;
  for (const std::string& c : commands) names += (names.empty() ? "" : ", ") + c;
  return "not found on the PATH: " + names +
         " (a process of that name is still recorded; check the watch list's spelling)";
}

}  // namespace kx::inline recorder
