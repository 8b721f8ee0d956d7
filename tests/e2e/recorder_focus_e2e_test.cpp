// The recorder with --focus on a pseudo-terminal running an interactive bash: a job run in
// front counts, stopped with Ctrl+Z or resumed with bg it does not (bash gives the terminal to
// its own process group with tcsetpgrp), and fg begins a new use. In watch mode the watcher
// looks from outside; in wrapper mode the recorder is stopped with the command, as one job.
// The recorder's clock is moved by the test, so minutes pass in a moment.

#include <gtest/gtest.h>
#include <unistd.h>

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

class RecorderFocusE2eTest : public ::testing::Test {
 protected:
  // An interactive bash with job control on the pty.
  void StartShell(const Environment& environment) {
    // No history file: the shell writes nothing into the home directory.
    Environment all{{"TZ", "UTC0"}, {"PS1", "$ "}, {"DISPLAY", ""}, {"HISTFILE", ""}};
    all.insert(all.end(), environment.begin(), environment.end());
    Session.Start(all, 25, 80, "/bin/bash", {"--norc", "--noprofile", "-i"});
    ASSERT_TRUE(Session.WaitForText("$ "));
  }
  // Types a line and waits until the shell shows what follows from it.
  void Type(const std::string& line, const std::string& shows) {
    const std::size_t seen = Session.Output().size();
    Session.Send(line);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Session.Output().find(shows, seen) == std::string::npos &&
           std::chrono::steady_clock::now() < until)
      Session.Pump(20);
    ASSERT_NE(Session.Output().find(shows, seen), std::string::npos) << Session.Screen();
  }

  // The switches of one job: in front for two minutes, stopped (Ctrl+Z) for two, running in
  // the background (bg) for one, in front again (fg) for one. The records must end and begin
  // at the minutes of the switches. The wrapper ends with the job; the watcher must look once
  // more to see it gone.
  void RunTheJob(const fs::path& file, const std::function<void()>& start, bool watcher) {
    const std::time_t started = Clock.Now();
    start();
    ASSERT_TRUE(testing::WaitForSize(file, 12)) << Session.Screen();
    const std::time_t seen = Clock.Now();
    Clock.Move(120);

    const std::time_t stopping = Clock.Now();
    Type("\x1a", "Stopped");
    if (watcher) Clock.WaitForLooks(3);  // a stopped wrapper does not look
    const std::time_t stopped = Clock.Now();
    Clock.Set(240);  // two minutes stopped, then one in the background
    Type("bg\n", "&");
    Clock.WaitForLooks(3);
    Clock.Move(300);

    const std::time_t resuming = Clock.Now();
    Type("fg\n", "1000");
    Clock.WaitForLooks(3);
    const std::time_t resumed = Clock.Now();
    Clock.Move(360);

    const std::time_t ending = Clock.Now();
    Session.Send("\x03");  // Ctrl+C ends the job
    ASSERT_TRUE(Session.WaitForText("$ ", 0, std::chrono::seconds(30)));
    if (watcher) Clock.WaitForLooks(3);
    const std::time_t ended = Clock.Now();

    const auto records = RecordsOf(file);
    ASSERT_EQ(records.size(), 2u) << Session.Screen();
    EXPECT_GE(StartKey(records[0]), MinuteKey(started));
    EXPECT_LE(StartKey(records[0]), MinuteKey(seen));
    EXPECT_GE(StopKey(records[0]), MinuteKey(stopping - 1));  // the last look before a stop
    EXPECT_LE(StopKey(records[0]), MinuteKey(stopped));
    EXPECT_GE(StartKey(records[1]), MinuteKey(resuming));
    EXPECT_LE(StartKey(records[1]), MinuteKey(resumed));
    EXPECT_GE(StopKey(records[1]), MinuteKey(ending));
    EXPECT_LE(StopKey(records[1]), MinuteKey(ended));
    // Two minutes and one, give or take the minute each switch fell in.
    EXPECT_LE(StopKey(records[0]) - StartKey(records[0]), 3);
    EXPECT_GE(StopKey(records[0]) - StartKey(records[0]), 1);
    EXPECT_LE(StopKey(records[1]) - StartKey(records[1]), 2);
  }

  PtySession Session;
  MovedClock Clock{Session.DriveC() / "clock"};
};

TEST_F(RecorderFocusE2eTest, TheWatcherCountsAJobOnlyWhileItIsInTheTerminalsForeground) {
  testing::PinnedTimeZone zone("UTC0");
  // A name no other process of the user goes by: sleep, started as it.
  const std::string command = "kxfront" + std::to_string(::getpid());
  const fs::path program = Session.DriveC() / command;
  fs::create_symlink("/bin/sleep", program);
  const fs::path out = Session.DriveC() / "watch.out", err = Session.DriveC() / "watch.err";
  const pid_t watcher = testing::Spawn(
      {KRONALYX_RECORD_TEST_CLOCK, "--watch", "FRONT=" + command, "--focus", "--interval", "0.1"},
      {{"KRONALYX_DRIVE_C", Session.DriveC().string()},
       {"KRONALYX_TEST_CLOCK", Clock.Path().string()},
       {"TZ", "UTC0"},
       {"DISPLAY", ""}},
      {"", out, err});
  Clock.WaitForLooks(2);
  StartShell({});
  RunTheJob(
      Session.DriveC() / "KRONALYX" / "FRONT.KXD",
      [&] { Session.Send(program.string() + " 1000\n"); }, true);
  ::kill(watcher, SIGTERM);
  EXPECT_EQ(testing::ExitCode(testing::WaitFor(watcher)), 0);
  // The terminal could be read: nothing was said about a missing source.
  EXPECT_EQ(testing::ReadAll(err).find("no focus"), std::string::npos) << testing::ReadAll(err);
}

TEST_F(RecorderFocusE2eTest, TheWrapperStoppedWithItsCommandEndsTheUseAtTheStop) {
  testing::PinnedTimeZone zone("UTC0");
  StartShell({{"KRONALYX_TEST_CLOCK", Clock.Path().string()}});
  RunTheJob(
      Session.DriveC() / "KRONALYX" / "WRAPPED.KXD",
      [&] {
        Session.Send(std::string(KRONALYX_RECORD_TEST_CLOCK) +
                     " --focus --name WRAPPED -- sleep 1000\n");
      },
      false);
  EXPECT_EQ(Session.Screen().find("no focus"), std::string::npos) << Session.Screen();
}

}  // namespace
}  // namespace kx::e2e
