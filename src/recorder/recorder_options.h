#pragma once
// The recorder's command line: wrapper mode (a command and its own arguments), watch mode
// (the programs to watch), or a request for help or the version.

#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kx::inline recorder {

enum class RecorderMode { Wrap, Watch, Help, Version };

struct RecorderOptions {
  RecorderMode Mode = RecorderMode::Wrap;
  std::optional<std::string> Name;      // wrapper mode: the data file's NAME
  std::vector<std::string> WatchLists;  // each --watch, a comma-separated list
  std::vector<std::string> WatchFiles;  // each --watch-file
  double IntervalSeconds = 1.0;         // watch mode: between two looks
  std::optional<int> IdleAfterMinutes;  // both modes: inactivity that ends a use
  bool Focus = false;                   // both modes: a use runs only while in front
  std::vector<std::string> Command;     // wrapper mode: the command and its arguments

  // The idle rule in the seconds the uses count in; nullopt: no rule.
  std::optional<std::time_t> IdleAfterSeconds() const {
    if (!IdleAfterMinutes) return std::nullopt;
    return static_cast<std::time_t>(*IdleAfterMinutes) * 60;
  }
};

// Arguments that make no sense; what() says why.
class RecorderUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Options as getopt_long takes them (--name X, --name=X, -n X). In wrapper mode the command
// starts after "--" or at the first argument that is not an option: what follows is its own.
RecorderOptions ParseRecorderOptions(int argc, char* const* argv);

// The text of --help.
std::string_view RecorderHelp();

}  // namespace kx::inline recorder
