// The watcher with --focus under X: two programs, each with a window, on an X server of the
// test's own with a real window manager (openbox keeps _NET_ACTIVE_WINDOW), the focus moved
// between them with xdotool. Each program's uses are the minutes its window had the focus.
// The recorder's clock is moved by the test, so minutes pass in a moment.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "moved_clock.h"
#include "recorder/activity/x_window_focus.h"
#include "unit/recorder_test_support.h"
#include "unit/virtual_display.h"

namespace kx::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::MinuteKey;
using testing::RecordsOf;
using testing::StartKey;
using testing::StopKey;

class RecorderXFocusE2eTest : public ::testing::Test {
 protected:
  ~RecorderXFocusE2eTest() override {
    for (auto it = Started.rbegin(); it != Started.rend(); ++it) {
      ::kill(*it, SIGTERM);
      testing::WaitFor(*it);
    }
    fs::remove_all(Dir);
  }

  // A program of the test's own, its files in the test's folder; its own home, so that the
  // window manager reads and writes nothing of the user's.
  pid_t Start(const std::vector<std::string>& argv, std::map<std::string, std::string> env = {}) {
    env.insert({{"DISPLAY", Server.Name()},
                {"HOME", Dir.string()},
                {"XDG_CONFIG_HOME", (Dir / "config").string()},
                {"XDG_CACHE_HOME", (Dir / "cache").string()},
                {"XDG_DATA_HOME", (Dir / "data").string()}});
    const std::string name = fs::path(argv.front()).filename().string();
    const pid_t pid = testing::Spawn(argv, env,
                                     {"", Dir / (name + std::to_string(Started.size()) + ".out"),
                                      Dir / (name + std::to_string(Started.size()) + ".err")});
    Started.push_back(pid);
    return pid;
  }
  testing::ToolRun XDoTool(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testing::RunProgram(argv, "", {{"DISPLAY", Server.Name()}});
  }
  // A window of its own program: xterm run as a link of that name, in a session of its own
  // so that no terminal of the test's makes it count as in front.
  std::string OpenWindow(const std::string& command) {
    fs::create_symlink("/usr/bin/xterm", Dir / command);
    Start({"setsid", (Dir / command).string(), "-T", command, "-e", "sleep", "1000"});
    const testing::ToolRun found = XDoTool({"search", "--sync", "--name", "^" + command + "$"});
    return found.Out.substr(0, found.Out.find('\n'));
  }
  void Focus(const std::string& window) {
    const testing::ToolRun done = XDoTool({"windowactivate", "--sync", window});
    ASSERT_EQ(testing::ExitCode(done.Status), 0) << done.Err;
  }

  static fs::path MadeDirectory() {
    std::string name = (fs::temp_directory_path() / "kronalyx-x-focus-XXXXXX").string();
    return ::mkdtemp(name.data());
  }

  fs::path Dir = MadeDirectory();
  testing::VirtualDisplay Server;
  std::vector<pid_t> Started;
  MovedClock Clock{Dir / "clock"};
};

TEST_F(RecorderXFocusE2eTest, EachProgramCountsTheMinutesItsWindowHasTheFocus) {
  testing::PinnedTimeZone zone("UTC0");
  ASSERT_FALSE(Server.Name().empty()) << "Xvfb did not start";
  Start({"openbox"});
  {  // until the window manager names the active window
    const testing::ScopedEnvironment display({{"DISPLAY", Server.Name()}});
    XWindowFocus x;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (!x.FocusedProcess() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(x.FocusedProcess()) << x.Missing();
  }
  const std::string a = "kxwina" + std::to_string(::getpid());
  const std::string b = "kxwinb" + std::to_string(::getpid());
  const std::string windowA = OpenWindow(a), windowB = OpenWindow(b);
  ASSERT_FALSE(windowA.empty());
  ASSERT_FALSE(windowB.empty());
  Focus(windowA);

  const fs::path data = Dir / "C" / "KRONALYX";
  fs::create_directories(data);
  const std::time_t started = Clock.Now();
  const fs::path said =
      Dir / ("kronalyx-record-test-clock" + std::to_string(Started.size()) + ".err");
  Start({KRONALYX_RECORD_TEST_CLOCK, "--watch", "WINA=" + a + ",WINB=" + b, "--focus", "--interval",
         "0.1"},
        {{"KRONALYX_DRIVE_C", (Dir / "C").string()},
         {"KRONALYX_TEST_CLOCK", Clock.Path().string()},
         {"TZ", "UTC0"}});
  ASSERT_TRUE(testing::WaitForSize(data / "WINA.KXD", 12));
  const std::time_t seen = Clock.Now();
  Clock.Move(120);

  // Two minutes in A, two in B, one in A again.
  const std::time_t toB = Clock.Now();
  Focus(windowB);
  Clock.WaitForLooks(3);
  const std::time_t inB = Clock.Now();
  Clock.Move(240);
  const std::time_t toA = Clock.Now();
  Focus(windowA);
  Clock.WaitForLooks(3);
  const std::time_t inA = Clock.Now();
  Clock.Move(300);
  const std::time_t toNone = Clock.Now();
  Focus(windowB);
  Clock.WaitForLooks(3);
  ::kill(Started.back(), SIGTERM);  // the watcher ends: B's use ends with it
  EXPECT_EQ(testing::ExitCode(testing::WaitFor(Started.back())), 0);
  Started.pop_back();
  const std::time_t ended = Clock.Now();

  const auto usesA = RecordsOf(data / "WINA.KXD"), usesB = RecordsOf(data / "WINB.KXD");
  ASSERT_EQ(usesA.size(), 2u);
  ASSERT_EQ(usesB.size(), 2u);
  const struct {
    const UsageRecord& Use;
    std::time_t StartFrom, StartBy, StopFrom, StopBy;
  } expected[] = {
      {usesA[0], started, seen, toB, inB},
      {usesB[0], toB, inB, toA, inA},
      {usesA[1], toA, inA, toNone, ended},
      {usesB[1], toNone, ended, toNone, ended},
  };
  for (const auto& e : expected) {
    EXPECT_GE(StartKey(e.Use), MinuteKey(e.StartFrom));
    EXPECT_LE(StartKey(e.Use), MinuteKey(e.StartBy));
    EXPECT_GE(StopKey(e.Use), MinuteKey(e.StopFrom));
    EXPECT_LE(StopKey(e.Use), MinuteKey(e.StopBy));
  }
  EXPECT_EQ(testing::ReadAll(said).find("no focus"), std::string::npos) << testing::ReadAll(said);
}

}  // namespace
}  // namespace kx::e2e
