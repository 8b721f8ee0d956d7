#include "recorder/command_wrapper.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "recorder/ending_signals.h"

namespace kx::inline recorder {

namespace {

// Runs in the child of vfork, which shares this process's memory until it execs: it only sets
// its signals and execs, and leaves the error of an exec that failed where the parent reads it.
[[noreturn]] void ExecChild(char* const* args, volatile int* error, const sigset_t& mask,
                            bool ignoreSigchld) {
  if (ignoreSigchld) ::signal(SIGCHLD, SIG_IGN);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  ::execvp(args[0], args);
  *error = errno;
  ::_exit(127);
}

}  // namespace

CommandRun::CommandRun(const std::vector<std::string>& argv) {
  // The signals are held from before the child exists, so none is lost before it can be
  // passed on. What we were told to ignore, the command ignores as well.
  sigemptyset(&Waited);
  for (int s : EndingSignalsNotIgnored()) sigaddset(&Waited, s);
  sigaddset(&Waited, SIGCHLD);
  sigset_t held = Waited;
  // Our own write to a closed standard error must not end us before the use is recorded.
  sigaddset(&held, SIGPIPE);
  ::sigprocmask(SIG_BLOCK, &held, &SavedMask);
  // An ignored SIGCHLD would reap the child before its status could be read.
  if (IsIgnored(SIGCHLD)) {
    ChildIgnoredSigchld = true;
    ::signal(SIGCHLD, SIG_DFL);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // vfork rather than fork: nothing of this process is copied for a child that only execs,
  // and this process goes on once the command runs (or could not be started).
  volatile int error = 0;
  const pid_t pid = ::vfork();
  if (pid == 0) ExecChild(args.data(), &error, SavedMask, ChildIgnoredSigchld);
  Pid = pid;
  if (Pid < 0) {
    Error = errno;
    return;
  }
  if (error != 0) {
    Error = error;
    int status = 0;
    while (::waitpid(Pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

CommandRun::~CommandRun() {
  if (ChildIgnoredSigchld) ::signal(SIGCHLD, SIG_IGN);
  ::sigprocmask(SIG_SETMASK, &SavedMask, nullptr);
}

std::optional<int> CommandRun::WaitFor(std::chrono::milliseconds timeout) {
  if (Error != 0 || Pid < 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (Status) return Status;
    int status = 0;
    if (::waitpid(Pid, &status, WNOHANG) == Pid) {
      Status = status;
      continue;
    }
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::nanoseconds::zero()) return std::nullopt;
    const long long nanoseconds = std::chrono::nanoseconds(left).count();
    const timespec wait{static_cast<time_t>(nanoseconds / 1000000000LL),
                        static_cast<long>(nanoseconds % 1000000000LL)};
    siginfo_t info{};
    const int signal = ::sigtimedwait(&Waited, &info, &wait);
    if (signal > 0 && signal != SIGCHLD) PassOn(signal, info);
  }
}

void CommandRun::PassOn(int signal, const siginfo_t& info) const {
  // A signal from the terminal goes to its whole foreground group, the command included; one
  // this process raised itself, or the command sent it, is not meant for the command. Only
  // those sent to this process by another (kill, a service manager) are passed on.
  if (info.si_code == SI_KERNEL || info.si_pid == ::getpid() || info.si_pid == Pid) return;
  if (info.si_code == SI_QUEUE)
    ::sigqueue(Pid, signal, info.si_value);
  else
    ::kill(Pid, signal);
}

void PassOnStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) std::exit(WEXITSTATUS(waitStatus));
  if (WIFSIGNALED(waitStatus)) EndBySignal(WTERMSIG(waitStatus));
  std::exit(1);
}

}  // namespace kx::inline recorder
