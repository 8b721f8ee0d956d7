#pragma once
// The signals a terminal program must answer. Those that end, suspend or resize are noted by
// the handlers and taken by the poll, so that the terminal is only ever touched outside a
// handler and the program unwinds to main. Only a crash, or a second ending signal while the
// first waits to be taken, puts the terminal back from inside the handler, with async-safe
// calls, before the process dies by that signal.

#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <string_view>

namespace kx::inline platform {

struct PendingSignals {
  int End = 0;  // the first signal that ends the program (Ctrl+C, kill, a hang-up, ...)
  bool Resize = false;
  bool Suspend = false;   // SIGTSTP: Ctrl+Z
  bool Continue = false;  // SIGCONT: back from any stop
};

void InstallSignalHandlers();
// The signals since the last call; clears them (except End, which stays).
PendingSignals TakeSignals();
// Readable while a signal waits to be taken: a wait that polls it wakes for every signal.
int SignalWakeFd();
// A signal that ends the program has come (it stays so).
bool EndPending();
// Waits until fd can take bytes; false, at once, when a signal that ends the program has come.
// The signals that only wake it stay to be taken.
bool WaitUntilWritable(int fd);
// One write(2) that never blocks, even on a descriptor opened blocking; async-signal-safe.
ssize_t WriteWithoutBlocking(int fd, const char* bytes, std::size_t size);
// Writes as much as the terminal takes within a short moment: a busy one gets it all, one
// that stopped reading holds the program no longer; async-signal-safe.
void WriteBriefly(int fd, const char* bytes, std::size_t size);
// Lets SIGTSTP stop the process now, then takes it over again.
void StopProcess();
// False when SIGTSTP was ignored at start: the program then never stops itself either.
bool StopAllowed();
// False when SIGINT was ignored at start: Ctrl+C then does not end the program.
bool InterruptAllowed();

// What a handler writes and sets to give the terminal back when the process must die at
// once; armed while the program holds the terminal. The bytes go out as far as the terminal
// takes them without waiting: it may have stopped reading.
void ArmEmergencyRestore(int inputFd, const termios* original, int outputFd,
                         std::string_view bytes);
void DisarmEmergencyRestore();

// Ends the process by the signal that ended the program, as its default action would (the
// terminal must be restored by then); returns when no signal ended it.
void EndBySignal();

}  // namespace kx::inline platform
