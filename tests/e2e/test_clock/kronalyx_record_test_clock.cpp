// kronalyx-record on a clock the test moves: the machine's clocks plus offsets read, at every
// reading, from the file KRONALYX_TEST_CLOCK names ("WALL BOOTTIME MONOTONIC", in seconds).
// Each reading also counts itself in that file's name + ".reads", so a test can wait until the
// recorder has looked with the offsets it set.

#include <cstdlib>
#include <fstream>
#include <string>

#include "recorder/recorder_main.h"

namespace {

class FileClock : public kx::RecorderClock {
 public:
  explicit FileClock(std::string file) : File(std::move(file)) {}
  kx::ClockReading Read() override {
    kx::ClockReading now = Machine.Read();
    long long wall = 0, boot = 0, monotonic = 0;
    std::ifstream(File) >> wall >> boot >> monotonic;
    now.WallMs += wall * 1000;
    now.BoottimeMs += boot * 1000;
    now.MonotonicMs += monotonic * 1000;
    std::ofstream(File + ".reads") << ++Reads << "\n";
    return now;
  }

 private:
  std::string File;
  kx::SystemClock Machine;
  long long Reads = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const char* file = std::getenv("KRONALYX_TEST_CLOCK");
  FileClock clock(file ? file : "/dev/null");
  return kx::RecorderMain(argc, argv, clock);
}
