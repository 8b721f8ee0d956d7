#pragma once
// The clock of kronalyx-record-test-clock, moved by a test: offsets ahead of the machine's
// clocks in a file, and a count of the recorder's readings, so that a test can wait until a
// look has seen what it set. Minutes of use then pass in a moment.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace kx::e2e {

class MovedClock {
 public:
  explicit MovedClock(std::filesystem::path file) : File(std::move(file)) { Set(0); }

  // The file to name in KRONALYX_TEST_CLOCK.
  const std::filesystem::path& Path() const { return File; }
  // Moves the recorder's clocks (all three, so no sleep shows) to seconds ahead of the
  // machine's.
  void Set(long long seconds) {
    std::ofstream(File) << seconds << " " << seconds << " " << seconds << "\n";
    Offset = seconds;
  }
  // Sets, then waits until a look has seen it.
  void Move(long long seconds) {
    Set(seconds);
    WaitForLooks(2);
  }
  // Waits (generously) until the recorder has read its clock n more times.
  void WaitForLooks(long long n) const {
    const long long from = Reads();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Reads() < from + n && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(Reads(), from + n) << "the recorder stopped looking";
  }
  long long Reads() const {
    long long reads = 0;
    std::ifstream(File.string() + ".reads") >> reads;
    return reads;
  }
  // The recorder's time now.
  std::time_t Now() const { return std::time(nullptr) + Offset; }

 private:
  std::filesystem::path File;
  long long Offset = 0;
};

}  // namespace kx::e2e
