#pragma once
// Whether this process was stopped (Ctrl+Z stops the recorder with the command it wraps, as
// one job) and continued since the last time asked: no look runs while it is stopped, so the
// use that was open must end at the last look before the stop.

namespace kx::inline recorder {

// From here on, a SIGCONT is noted (it continues the process as ever).
void NoteJobContinues();
// True once for each continuation noted since the last call.
bool TakeJobContinued();

}  // namespace kx::inline recorder
