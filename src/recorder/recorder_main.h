#pragma once
// kronalyx-record as a whole: its command line, then wrapper mode or watch mode, on the clock
// it is given (the machine's own in the tool, a test's own in the tests).

#include <string>

#include "recorder/recorder_clock.h"
#include "recorder/recorder_options.h"

namespace kx::inline recorder {

int RecorderMain(int argc, char** argv, RecorderClock& clock);

// The two modes; each gives the exit status (or ends as the command ended).
int RecordCommand(const RecorderOptions& options, RecorderClock& clock);
int WatchPrograms(const RecorderOptions& options, RecorderClock& clock);

// What the modes say on standard error, and the statuses they share.
void SayToUser(const std::string& message);
int RefuseArguments(const std::string& message);
inline constexpr int kUsageError = 2;
inline constexpr int kAnotherWatcher = 1;
// Like env and timeout: the recorder, not a command, failed.
inline constexpr int kOwnFailure = 125;

}  // namespace kx::inline recorder
