#include "platform/terminal/terminal_signals.h"

#include <csignal>
#include <initializer_list>

namespace kx::platform {

namespace {

volatile std::sig_atomic_t EndSignal = 0;
volatile std::sig_atomic_t ResizeSeen = 0;
volatile std::sig_atomic_t SuspendSeen = 0;
volatile std::sig_atomic_t ContinueSeen = 0;

extern "C" void NoteSignal(int signal) {
  switch (signal) {
    case SIGWINCH: ResizeSeen = 1; break;
    case SIGTSTP: SuspendSeen = 1; break;
    case SIGCONT: ContinueSeen = 1; break;
    default:
      if (EndSignal == 0) EndSignal = signal;
      break;
  }
}

void Handle(int signal) {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait in poll() wakes up at once
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT}) Handle(signal);
}

PendingSignals TakeSignals() {
  PendingSignals pending;
  pending.End = EndSignal;
  pending.Resize = ResizeSeen != 0;
  pending.Suspend = SuspendSeen != 0;
  pending.Continue = ContinueSeen != 0;
  ResizeSeen = 0;
  SuspendSeen = 0;
  ContinueSeen = 0;
  return pending;
}

void StopProcess() {
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);  // stops here until SIGCONT
  Handle(SIGTSTP);
  ContinueSeen = 0;
}

}  // namespace kx::platform
