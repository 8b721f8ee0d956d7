#pragma once
// The signals that end a process unless it handles them, and ending like a process that was
// killed by one.

#include <vector>

namespace kx::inline recorder {

// Every signal that can be handled and whose default action ends the process, except the
// faults of the process itself (SIGSEGV and the like) and SIGPIPE, which only its own writes
// raise: SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, ... and the real-time
// signals.
std::vector<int> EndingSignals();

// Whether this process ignores the signal (SIG_IGN), as it was started or has set it since.
bool IsIgnored(int signal);

// Those of them that this process was not started with ignored: what nohup or a background job
// told it to ignore stays ignored, for it and for a command it runs.
std::vector<int> EndingSignalsNotIgnored();

// Ends this process by the signal, without a core dump of its own, or with 128 + signal when
// the signal does not end it.
[[noreturn]] void EndBySignal(int signal);

}  // namespace kx::inline recorder
