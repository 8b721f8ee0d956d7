// The recorder in wrapper mode on a pseudo-terminal, with --idle-after: what is typed reaches
// the command, the terminal's access time moves, and a silence ends the use at the last input.
// The recorder's clock is moved by the test, so a silence of minutes takes a moment, and so
// does a new minute to write while the data directory is in the way.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "moved_clock.h"
#include "pty_session.h"
#include "unit/recorder_test_support.h"

namespace kx::e2e {
namespace {

namespace fs = std::filesystem;
using kx::testing::MinuteKey;
using kx::testing::RecordsOf;
using kx::testing::StartKey;
using kx::testing::StopKey;

// The kernel keeps a terminal's access time to 8 seconds.
constexpr std::time_t kTerminalGranularity = 8;

class RecorderIdleE2eTest : public ::testing::Test {
 protected:
  // Moves the recorder's clocks, and once it runs, waits until it has looked with them.
  void MoveClock(long long seconds) {
    if (Started)
      Clock.Move(seconds);
    else
      Clock.Set(seconds);
  }
  // Types a line and waits until the command has read it.
  void Type(const std::string& line) {
    Session.Send(line + "\n");
    ASSERT_TRUE(Session.WaitForText("read " + line, 0, std::chrono::seconds(30)));
  }
  std::time_t InputTime() const {
    struct stat info {};
    ::stat(Session.TerminalPath().c_str(), &info);
    return info.st_atim.tv_sec;
  }

  PtySession Session;
  MovedClock Clock{Session.DriveC() / "clock"};
  bool Started = false;
};

TEST_F(RecorderIdleE2eTest, ASilenceEndsTheUseAtTheLastInputAndInputBeginsANewOne) {
  testing::PinnedTimeZone zone("UTC0");
  const std::time_t before = std::time(nullptr);
  Session.Start({{"KRONALYX_TEST_CLOCK", Clock.Path().string()}, {"TZ", "UTC0"}, {"DISPLAY", ""}},
                25, 80, KRONALYX_RECORD_TEST_CLOCK,
                {"--idle-after", "1", "--name", "TYPIST", "--", "sh", "-c",
                 "while read line; do echo read $line; done"});
  Started = true;
  const fs::path file = Session.DriveC() / "KRONALYX" / "TYPIST.KXD";
  ASSERT_TRUE(testing::WaitForSize(file, 12));

  Type("one");
  Type("two");
  const std::time_t lastInput = std::time(nullptr);
  EXPECT_LE(lastInput - InputTime(), kTerminalGranularity);

  MoveClock(150);  // two and a half minutes of silence
  // Input again, at the recorder's time: the line is read, and the access time follows the
  // moved clock.
  Type("three");
  const std::time_t returned = Clock.Now();
  const timespec times[2] = {{returned, 0}, {UTIME_OMIT, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Session.TerminalPath().c_str(), times, 0), 0);
  Clock.WaitForLooks(2);

  Session.Send("\x04");  // end of input: the command ends
  ASSERT_EQ(Session.WaitExit(std::chrono::seconds(30)), 0);
  const std::time_t after = Clock.Now();

  const auto records = RecordsOf(file);
  ASSERT_EQ(records.size(), 2u) << Session.Screen();
  EXPECT_LE(MinuteKey(before), StartKey(records[0]));
  EXPECT_GE(StopKey(records[0]), MinuteKey(lastInput - kTerminalGranularity));
  EXPECT_LE(StopKey(records[0]), MinuteKey(lastInput));
  EXPECT_EQ(StartKey(records[1]), MinuteKey(returned));
  EXPECT_LE(StopKey(records[1]), MinuteKey(after));
  // The terminal could be read: nothing was said about a missing source.
  EXPECT_EQ(Session.Screen().find("no activity"), std::string::npos) << Session.Screen();
}

// Writing that fails once the use is on the disk is told while the command runs, and the end
// says the use was recorded after all.
TEST_F(RecorderIdleE2eTest, AWriteThatFailsPartWayIsToldAndTheEndSaysItPassed) {
  Session.Start({{"KRONALYX_TEST_CLOCK", Clock.Path().string()}}, 25, 80,
                KRONALYX_RECORD_TEST_CLOCK, {"--name", "KEPT", "--", "sh", "-c", "read line"});
  Started = true;
  const fs::path data = Session.DriveC() / "KRONALYX";
  ASSERT_TRUE(testing::WaitForSize(data / "KEPT.KXD", 12));
  fs::remove_all(data);
  std::ofstream(data) << "";  // a file where the data directory goes
  MoveClock(120);             // a new minute, which the recorder must write
  ASSERT_TRUE(Session.WaitForText("the use of KEPT is not recorded yet")) << Session.Screen();
  fs::remove(data);
  Session.Send("\n");
  ASSERT_EQ(Session.WaitExit(std::chrono::seconds(30)), 0);
  EXPECT_NE(Session.Screen().find("the use of KEPT is recorded"), std::string::npos)
      << Session.Screen();
  EXPECT_EQ(RecordsOf(data / "KEPT.KXD").size(), 1u);
}

}  // namespace
}  // namespace kx::e2e
