#include "recorder/command_wrapper.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kx {

namespace {

constexpr int kPassedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile sig_atomic_t ChildPid = 0;

void PassSignal(int signal, siginfo_t* info, void*) {
  // A signal from the terminal goes to its whole foreground group, the child included; only
  // one sent to this process alone (kill, a service manager) must be passed on.
  if (info->si_code == SI_KERNEL || ChildPid <= 0) return;
  const int saved = errno;
  ::kill(ChildPid, signal);
  errno = saved;
}

sigset_t PassedSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kPassedSignals) sigaddset(&set, s);
  return set;
}

void InstallPassing() {
  for (int s : kPassedSignals) {
    struct sigaction old {};
    ::sigaction(s, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // what we were told to ignore, the child ignores
    struct sigaction pass {};
    pass.sa_sigaction = PassSignal;
    pass.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&pass.sa_mask);
    ::sigaction(s, &pass, nullptr);
  }
}

[[noreturn]] void ExecChild(const std::vector<std::string>& argv, int reportFd,
                            const sigset_t& mask) {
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

WrappedRun RunCommand(const std::vector<std::string>& argv) {
  WrappedRun run;
  // Signals wait until the child's pid is known and they can be passed to it.
  const sigset_t passed = PassedSet();
  sigset_t mask;
  ::sigprocmask(SIG_BLOCK, &passed, &mask);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    run.ExecError = errno;
    ::sigprocmask(SIG_SETMASK, &mask, nullptr);
    return run;
  }
  run.Start = std::time(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) ExecChild(argv, report[1], mask);
  ::close(report[1]);
  if (pid < 0) {
    run.ExecError = errno;
    ::close(report[0]);
    ::sigprocmask(SIG_SETMASK, &mask, nullptr);
    return run;
  }
  ChildPid = pid;
  InstallPassing();
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  // The report pipe closes on a successful exec; an errno on it means nothing ran.
  int error = 0;
  ssize_t got;
  while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  while (::waitpid(pid, &run.WaitStatus, 0) < 0 && errno == EINTR) {
  }
  run.Stop = std::time(nullptr);
  ChildPid = 0;
  if (got == static_cast<ssize_t>(sizeof error)) run.ExecError = error;
  return run;
}

void PassOnStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) std::exit(WEXITSTATUS(waitStatus));
  if (WIFSIGNALED(waitStatus)) {
    const int signal = WTERMSIG(waitStatus);
    // The child's core dump, if any, is the one that matters.
    const struct rlimit noCore { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    std::exit(128 + signal);
  }
  std::exit(1);
}

}  // namespace kx
