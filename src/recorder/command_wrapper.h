#pragma once
// Runs a command as a child and waits for it, passing on the signals meant for it, so that a
// use is measured from the moment it starts to the moment it ends.

#include <ctime>
#include <string>
#include <vector>

namespace kx {

struct WrappedRun {
  int ExecError = 0;   // errno of a command that could not be started; then nothing ran
  int WaitStatus = 0;  // as waitpid gives it
  std::time_t Start = 0, Stop = 0;
};

// Runs argv (searched in PATH). SIGINT, SIGTERM, SIGHUP and SIGQUIT sent to this process are
// passed to the child; those that come from the terminal reach the child by themselves.
WrappedRun RunCommand(const std::vector<std::string>& argv);

// Ends this process as the child ended: with its exit status, or by the same signal.
[[noreturn]] void PassOnStatus(int waitStatus);

}  // namespace kx
