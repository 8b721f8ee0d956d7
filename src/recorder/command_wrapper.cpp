#include "recorder/command_wrapper.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "recorder/ending_signals.h"

namespace kx::inline recorder {

namespace {

[[noreturn]] void ExecChild(const std::vector<std::string>& argv, int reportFd,
                            const sigset_t& mask, bool ignoreSigchld) {
  if (ignoreSigchld) ::signal(SIGCHLD, SIG_IGN);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  const int error = errno;
  const ssize_t ignored = ::write(reportFd, &error, sizeof error);  // the parent reads it
  static_cast<void>(ignored);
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
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    Error = errno;
    return;
  }
  Pid = ::fork();
  if (Pid == 0) ExecChild(argv, report[1], SavedMask, ChildIgnoredSigchld);
  ::close(report[1]);
  if (Pid < 0) {
    Error = errno;
    ::close(report[0]);
    return;
  }
  // The report pipe closes on a successful exec; an errno on it means nothing ran.
  int error = 0;
  ssize_t got;
  while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof error)) {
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
