#include "platform/file_lock.h"

#include <signal.h>
#include <sys/file.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace kx::inline platform {

namespace {

constexpr std::chrono::milliseconds kGraceToEnd{50};

std::chrono::milliseconds Patience = kLockPatience;
// Once a signal is seen pending, the waits until it is taken share one grace, however many
// files the way out tries.
std::optional<std::chrono::steady_clock::time_point> EndBy;

// A pending signal that would not end the process (a resized terminal) is no reason to stop
// waiting. A child's end is, when it is held: a wrapper's command has ended, and its status is
// due.
bool EndingSignalPending() {
  sigset_t pending;
  if (::sigpending(&pending) != 0) return false;
  for (int s : {SIGCONT, SIGURG, SIGWINCH, SIGTSTP, SIGTTIN, SIGTTOU}) sigdelset(&pending, s);
  return !sigisemptyset(&pending);
}

}  // namespace

void SetLockPatience(std::chrono::milliseconds patience) { Patience = patience; }
std::chrono::milliseconds LockPatience() { return Patience; }

int WaitForLock(int fd, int operation, std::chrono::milliseconds patience) {
  // Short naps at first, so an honest holder costs little; never more than 10 ms, so a signal
  // is answered well within a tenth of a second.
  long napNanoseconds = 100'000;
  auto until = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    const auto now = std::chrono::steady_clock::now();
    const bool ending = EndingSignalPending();
    if (!ending) {
      EndBy.reset();
    } else if (!EndBy) {
      // A little longer still, so that a reader's lock of a moment does not cost a use.
      EndBy = now + kGraceToEnd;
    }
    if (ending) until = std::min(until, *EndBy);
    if (now >= until) return ending ? EINTR : EWOULDBLOCK;
    const timespec nap{0, napNanoseconds};
    ::nanosleep(&nap, nullptr);
    napNanoseconds = std::min(napNanoseconds * 2, 10'000'000L);
  }
}

}  // namespace kx::inline platform
