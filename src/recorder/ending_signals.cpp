/*
 * Lists the ending signals, filters out those ignored at the time of the call, and ends the
 * process by a given signal.
 */
#include "recorder/ending_signals.h"

#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>

namespace kx::inline recorder {

std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                              SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
  // SIGRTMIN and SIGRTMAX may be known only at run time, hence a loop.
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
  return signals;
}

bool IsIgnored(int signal) {
  // A null new action makes sigaction only report the current one.
  struct sigaction now {};
  ::sigaction(signal, nullptr, &now);
  return now.sa_handler == SIG_IGN;
}

std::vector<int> EndingSignalsNotIgnored() {
  std::vector<int> signals;
  for (int s : EndingSignals())
    if (!IsIgnored(s)) signals.push_back(s);
  return signals;
}

void EndBySignal(int signal) {
  // A command's core dump, if any, is the one that matters.
  const struct rlimit noCore { 0, 0 };
  ::setrlimit(RLIMIT_CORE, &noCore);
  ::signal(signal, SIG_DFL);
  // A blocked signal would stay pending after raise, so it is unblocked first.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  std::exit(128 + signal);
}

}  // namespace kx::inline recorder
