/*
 * Parses the command line and hands the options, with the caller's clock, to watch mode or wrapper
 * mode. Help and version are answered here on standard output with status 0, while complaints go
 * to standard error.
 */
#include "recorder/recorder_main.h"

#include <iostream>

namespace kx::inline recorder {

void SayToUser(const std::string& message) { std::cerr << "kronalyx-record: " << message << "\n"; }

int RefuseArguments(const std::string& message) {
  SayToUser(message);
  std::cerr << "Try 'kronalyx-record --help' for more.\n";
  return kUsageError;
}

int RecorderMain(int argc, char** argv, RecorderClock& clock) {
  RecorderOptions options;
  // Only the parsing is inside the try: an exception from a mode is not reported as a usage error.
  try {
    options = ParseRecorderOptions(argc, argv);
  } catch (const RecorderUsageError& bad) {
    return RefuseArguments(bad.what());
  }
  switch (options.Mode) {
    case RecorderMode::Help:
      std::cout << RecorderHelp();
      return 0;
    case RecorderMode::Version:
      std::cout << "kronalyx-record " KRONALYX_VERSION "\n";
      return 0;
    case RecorderMode::Watch:
      return WatchPrograms(options, clock);
    case RecorderMode::Wrap:
      break;
  }
  return RecordCommand(options, clock);
}

}  // namespace kx::inline recorder
