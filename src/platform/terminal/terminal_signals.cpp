#include "platform/terminal/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

namespace kx::inline platform {

namespace {

// How long the way out waits for a terminal to take the bytes that give it back.
constexpr long kBriefWaitNs = 50'000'000;

volatile std::sig_atomic_t EndSignal = 0;
volatile std::sig_atomic_t ResizeSeen = 0;
volatile std::sig_atomic_t SuspendSeen = 0;
volatile std::sig_atomic_t ContinueSeen = 0;
int WakePipe[2] = {-1, -1};
bool StopIgnored = false;

// Signals whose default action ends the process and that arrive from outside: noted, then
// taken by the poll. SIGPIPE is not among them: a printer pipe that closes fails its write.
constexpr int kEndingSignals[] = {SIGINT,    SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                  SIGVTALRM, SIGPROF, SIGIO,  SIGXCPU, SIGXFSZ, SIGPWR,  SIGSTKFLT};
// Faults of the program itself: the handler cannot return to it.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// The emergency restore, filled outside handlers and read inside them.
volatile std::sig_atomic_t Armed = 0;
int RestoreInput = -1, RestoreOutput = -1;
bool RestoreModes = false;
termios RestoreTermios{};
std::array<char, 256> RestoreBytes{};
std::size_t RestoreLength = 0;

void Wake() {
  const int saved = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = ::write(WakePipe[1], &byte, 1);
  errno = saved;
}

void RestoreTerminalNow() {
  if (!Armed) return;
  Armed = 0;
  WriteBriefly(RestoreOutput, RestoreBytes.data(), RestoreLength);
  if (RestoreModes) ::tcsetattr(RestoreInput, TCSANOW, &RestoreTermios);
}

[[noreturn]] void DieBy(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // a signal whose default is to go on: end as the shell would say
}

extern "C" void NoteSignal(int signal) {
  switch (signal) {
    case SIGWINCH:
      ResizeSeen = 1;
      break;
    case SIGTSTP:
      SuspendSeen = 1;
      break;
    case SIGCONT:
      ContinueSeen = 1;
      break;
    default:
      if (EndSignal != 0) {
        // The program did not take the first one: it cannot be waited for.
        RestoreTerminalNow();
        DieBy(signal);
      }
      EndSignal = signal;
      break;
  }
  Wake();
}

extern "C" void Crash(int signal) {
  RestoreTerminalNow();
  DieBy(signal);
}

void Handle(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;  // no SA_RESTART: a wait in poll() wakes up at once
  sigaction(signal, &action, nullptr);
}

bool Ignored(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// A stack of its own for the crash handler, so that a stack overflow still restores.
void UseAlternateStack() {
  static std::array<char, 64 * 1024> stack;
  stack_t alternate{};
  alternate.ss_sp = stack.data();
  alternate.ss_size = stack.size();
  sigaltstack(&alternate, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  if (WakePipe[0] < 0 && ::pipe2(WakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
    WakePipe[0] = WakePipe[1] = -1;
  // One that the parent ignores (nohup, a background job) stays ignored.
  for (int signal : kEndingSignals)
    if (!Ignored(signal)) Handle(signal, NoteSignal, 0);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
    if (!Ignored(signal)) Handle(signal, NoteSignal, 0);
  StopIgnored = StopIgnored || Ignored(SIGTSTP);
  if (!StopIgnored) Handle(SIGTSTP, NoteSignal, 0);
  for (int signal : {SIGWINCH, SIGCONT}) Handle(signal, NoteSignal, 0);
  UseAlternateStack();
  for (int signal : kCrashSignals) Handle(signal, Crash, SA_ONSTACK | SA_NODEFER);
}

PendingSignals TakeSignals() {
  char drained[64];
  while (WakePipe[0] >= 0 && ::read(WakePipe[0], drained, sizeof drained) > 0) {
  }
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

int SignalWakeFd() { return WakePipe[0]; }

bool StopAllowed() { return !StopIgnored; }

bool InterruptAllowed() { return !Ignored(SIGINT); }

bool EndPending() { return EndSignal != 0; }

bool WaitUntilWritable(int fd) {
  bool drained = false;
  bool writable = false;
  // Checked before each poll; a signal after the check leaves its byte in the pipe.
  while (EndSignal == 0) {
    pollfd fds[2] = {{fd, POLLOUT, 0}, {WakePipe[0], POLLIN, 0}};
    if (::poll(fds, WakePipe[0] >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) {
      // Drained, or a signal that does not end the program would keep the poll spinning.
      char bytes[64];
      while (::read(WakePipe[0], bytes, sizeof bytes) > 0) {
      }
      drained = true;
    }
    if (fds[0].revents != 0) {
      writable = true;
      break;
    }
  }
  if (drained) Wake();  // the next wait of the program wakes for what it has not taken yet
  return writable && EndSignal == 0;
}

ssize_t WriteWithoutBlocking(int fd, const char* bytes, std::size_t size) {
  const int flags = ::fcntl(fd, F_GETFL);
  const bool blocking = flags >= 0 && (flags & O_NONBLOCK) == 0;
  if (blocking) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const ssize_t n = ::write(fd, bytes, size);
  const int error = errno;
  if (blocking) ::fcntl(fd, F_SETFL, flags);
  errno = error;
  return n;
}

void StopProcess() {
  if (StopIgnored) return;
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);  // stops here until SIGCONT
  Handle(SIGTSTP, NoteSignal, 0);
  ContinueSeen = 0;
}

void ArmEmergencyRestore(int inputFd, const termios* original, int outputFd,
                         std::string_view bytes) {
  Armed = 0;
  RestoreInput = inputFd;
  RestoreOutput = outputFd;
  RestoreModes = original != nullptr;
  if (original) RestoreTermios = *original;
  RestoreLength = std::min(bytes.size(), RestoreBytes.size());
  std::memcpy(RestoreBytes.data(), bytes.data(), RestoreLength);
  Armed = 1;
}

void DisarmEmergencyRestore() { Armed = 0; }

void EndBySignal() {
  if (EndSignal != 0) DieBy(EndSignal);
}

void WriteBriefly(int fd, const char* bytes, std::size_t size) {
  timespec start{}, now{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  while (size > 0) {
    const ssize_t n = WriteWithoutBlocking(fd, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EINTR && errno != EAGAIN) return;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long left = kBriefWaitNs - ((now.tv_sec - start.tv_sec) * 1'000'000'000L +
                                      (now.tv_nsec - start.tv_nsec));
    if (left <= 0) return;
    pollfd room{fd, POLLOUT, 0};
    ::poll(&room, 1, static_cast<int>(left / 1'000'000 + 1));
  }
}

}  // namespace kx::inline platform
