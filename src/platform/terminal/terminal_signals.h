#pragma once
// The signals a terminal program must answer, noted by the handlers and taken by the poll, so
// that the terminal is only ever touched outside a handler.

namespace kx::platform {

struct PendingSignals {
  int End = 0;  // SIGINT, SIGTERM or SIGHUP: the number of the first one
  bool Resize = false;
  bool Suspend = false;   // SIGTSTP: Ctrl+Z
  bool Continue = false;  // SIGCONT: back from any stop
};

void InstallSignalHandlers();
// The signals since the last call; clears them (except End, which stays).
PendingSignals TakeSignals();
// Lets SIGTSTP stop the process now, then takes it over again.
void StopProcess();

}  // namespace kx::platform
