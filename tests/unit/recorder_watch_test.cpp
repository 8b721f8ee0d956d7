#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "recorder/process_watch.h"
#include "support/program_test.h"
#include "unit/recorder_test_support.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(RecorderUseTrackerTest, AUseRunsFromTheFirstLookThatSeesTheProgramToTheFirstThatDoesNot) {
  UseTracker tracker({"vim", "gcc"});
  EXPECT_TRUE(tracker.Observe({"bash"}, 100).empty());
  EXPECT_TRUE(tracker.Observe({"vim", "bash"}, 101).empty());
  EXPECT_TRUE(tracker.Observe({"vim", "gcc"}, 102).empty());  // overlapping: still one use
  const auto ended = tracker.Observe({"gcc"}, 103);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].Program, "vim");
  EXPECT_EQ(ended[0].Start, 101);
  EXPECT_EQ(ended[0].Stop, 103);
  EXPECT_TRUE(tracker.Observe({"gcc", "vim"}, 104).empty());  // a new use of vim begins
  const auto finished = tracker.Finish(110);
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_EQ(finished[0].Program, "vim");
  EXPECT_EQ(finished[0].Start, 104);
  EXPECT_EQ(finished[1].Program, "gcc");
  EXPECT_EQ(finished[1].Start, 102);
  EXPECT_EQ(finished[1].Stop, 110);
  EXPECT_TRUE(tracker.Finish(111).empty());
}

// A program with a name nobody else runs: a copy of sleep, and a link to it.
class RecorderWatchTest : public ProgramTest {
 protected:
  RecorderWatchTest() {
    fs::create_directories(Bin);
    fs::copy_file("/bin/sleep", Bin / Program);
    fs::create_symlink(Bin / Program, Bin / Link);
  }
  ~RecorderWatchTest() override {
    for (pid_t pid : Started) {
      ::kill(pid, SIGKILL);
      WaitFor(pid);
    }
  }
  pid_t Run(const std::string& name) {
    Started.push_back(Spawn({(Bin / name).string(), "60"}, {}, {"", Bin / "o", Bin / "e"}));
    return Started.back();
  }
  void End(pid_t pid) {
    ::kill(pid, SIGKILL);
    WaitFor(pid);
    std::erase(Started, pid);
  }
  bool Sees(const std::string& name) { return RunningProgramNames().count(name) != 0; }
  // Waits (generously) until a process started is past its exec.
  bool WaitUntilSeen(const std::string& name) {
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!Sees(name) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(20ms);
    return Sees(name);
  }

  pid_t StartWatching(const std::string& names) {
    const pid_t watcher = Spawn(
        {ToolPath("kronalyx-record").string(), "--interval", "0.1", "--watch", names},
        {{"KRONALYX_DRIVE_C", DriveRoot.string()}}, {"", DriveRoot / "out", DriveRoot / "err"});
    // It says what it watches once it is ready to look.
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (ReadAll(DriveRoot / "err").find("watching") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(20ms);
    return watcher;
  }
  int StopWatching(pid_t watcher) {
    ::kill(watcher, SIGTERM);
    return WaitFor(watcher);
  }
  fs::path FileOf(const std::string& name) const { return DriveRoot / "KRONALYX" / name; }

  const std::string Program = "kxw" + std::to_string(::getpid() % 100000);
  const std::string Link = "kxl" + std::to_string(::getpid() % 100000);
  const std::string DosName = "KXW" + std::to_string(::getpid() % 100000) + ".KXD";
  const fs::path Bin = DriveRoot / "bin";
  std::vector<pid_t> Started;
};

TEST_F(RecorderWatchTest, ProcessesAreSeenByTheirExecutableAndTheNameTheyWereStartedAs) {
  EXPECT_FALSE(Sees(Program));
  const pid_t linked = Run(Link);
  EXPECT_TRUE(WaitUntilSeen(Program));
  EXPECT_TRUE(Sees(Link));
  End(linked);
  EXPECT_FALSE(Sees(Program));
}

TEST_F(RecorderWatchTest, RecordsOneUseOfAProcessThatCameAndWent) {
  const pid_t watcher = StartWatching(Program);
  const std::time_t before = std::time(nullptr);
  const pid_t process = Run(Program);
  ASSERT_TRUE(WaitUntilSeen(Program));
  std::this_thread::sleep_for(1s);
  End(process);
  ASSERT_TRUE(WaitForSize(FileOf(DosName), 12));  // recorded at its end, not at the watch's
  const std::time_t after = std::time(nullptr);
  EXPECT_EQ(ExitCode(StopWatching(watcher)), 0);
  const auto records = RecordsOf(FileOf(DosName));
  ASSERT_EQ(records.size(), 1u);
  ExpectUseWithin(records[0], before, after);
}

TEST_F(RecorderWatchTest, OverlappingProcessesMakeOneUseAndAnEndedWatchClosesOpenUses) {
  const pid_t watcher = StartWatching(Program + ",kronalyx-never-run");
  const std::time_t before = std::time(nullptr);
  const pid_t first = Run(Program);
  std::this_thread::sleep_for(600ms);
  const pid_t second = Run(Link);  // the same program, under another name
  ASSERT_TRUE(WaitUntilSeen(Link));
  std::this_thread::sleep_for(600ms);
  End(first);
  std::this_thread::sleep_for(600ms);
  End(second);
  ASSERT_TRUE(WaitForSize(FileOf(DosName), 12));
  std::this_thread::sleep_for(500ms);
  Run(Program);  // still running when the watch ends
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(ExitCode(StopWatching(watcher)), 0);
  const std::time_t after = std::time(nullptr);
  const auto records = RecordsOf(FileOf(DosName));
  ASSERT_EQ(records.size(), 2u);
  for (const UsageRecord& r : records) ExpectUseWithin(r, before, after);
  EXPECT_FALSE(fs::exists(FileOf("KRONALYX.KXD")));
}

}  // namespace
}  // namespace kx::testing
