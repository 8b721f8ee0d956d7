/*
 * A SIGCONT handler sets one flag that the next query reads and clears, so several continuations
 * between two queries count as one.
 */
#include "recorder/job_stops.h"

#include <signal.h>

namespace kx::inline recorder {

namespace {

volatile sig_atomic_t continued = 0;

void Continued(int) { continued = 1; }

}  // namespace

void NoteJobContinues() {
  struct sigaction action {};
  action.sa_handler = Continued;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGCONT, &action, nullptr);
}

bool TakeJobContinued() {
  if (!continued) return false;
  continued = 0;
  return true;
}

}  // namespace kx::inline recorder
