#pragma once
// Runs a command as a child and waits for it, passing on the signals meant for it, so that a
// use is measured from the moment it starts to the moment it ends.

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace kx::inline recorder {

class CommandRun {
 public:
  // Starts argv (searched in PATH). From here until the run is destroyed, the signals that
  // would end this process (EndingSignals) are passed to the command instead, unless they were
  // ignored when it started; those that come from the terminal reach the command by themselves
  // and are not sent again.
  explicit CommandRun(const std::vector<std::string>& argv);
  CommandRun(const CommandRun&) = delete;
  CommandRun& operator=(const CommandRun&) = delete;
  // Puts the signal mask back, so a signal held meanwhile takes effect then: keep the run
  // until the use is recorded.
  ~CommandRun();

  // errno of a command that could not be started; then nothing runs.
  int ExecError() const { return Error; }
  // The command's process.
  pid_t Child() const { return Pid; }
  // Waits until the command ends (its wait status, as waitpid gives it) or for at most
  // timeout (nullopt), passing on signals meanwhile.
  std::optional<int> WaitFor(std::chrono::milliseconds timeout);

 private:
  void PassOn(int signal, const siginfo_t& info) const;

  sigset_t SavedMask;
  sigset_t Waited;  // the signals passed on, and SIGCHLD
  bool ChildIgnoredSigchld = false;
  pid_t Pid = -1;
  int Error = 0;
  std::optional<int> Status;
};

// Ends this process as the child ended: with its exit status, or by the same signal (which a
// shell shows as 128 + the signal's number).
[[noreturn]] void PassOnStatus(int waitStatus);

}  // namespace kx::inline recorder
