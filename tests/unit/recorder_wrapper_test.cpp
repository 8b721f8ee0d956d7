#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "support/program_test.h"
#include "unit/recorder_test_support.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;

class RecorderWrapperTest : public ProgramTest {
 protected:
  ToolRun Record(std::vector<std::string> args) {
    args.insert(args.begin(), ToolPath("kronalyx-record").string());
    return RunProgram(args, "", Env());
  }
  pid_t StartRecording(std::vector<std::string> args,
                       std::map<std::string, std::string> more = {}) {
    args.insert(args.begin(), ToolPath("kronalyx-record").string());
    more.merge(Env());
    return Spawn(args, more, {"", DriveRoot / "out", DriveRoot / "err"});
  }
  std::map<std::string, std::string> Env() const {
    return {{"KRONALYX_DRIVE_C", DriveRoot.string()}};
  }
  fs::path FileOf(const std::string& name) const { return DriveRoot / "KRONALYX" / name; }
};

TEST_F(RecorderWrapperTest, RecordsTheStartAndStopMinutesOfARun) {
  const std::time_t before = std::time(nullptr);
  const ToolRun first = Record({"--", "sleep", "1"});
  const ToolRun second = Record({"/bin/sleep", "0"});  // shorter than a minute still counts
  const std::time_t after = std::time(nullptr);
  ASSERT_EQ(ExitCode(first.Status), 0) << first.Err;
  ASSERT_EQ(ExitCode(second.Status), 0) << second.Err;
  const auto records = RecordsOf(FileOf("SLEEP.KXD"));
  ASSERT_EQ(records.size(), 2u);
  for (const UsageRecord& r : records) ExpectUseWithin(r, before, after);
}

// A use across a change of daylight saving time, either way, is filed as the minutes before
// it and those after: no record's local times span the hour that was skipped or repeated.
TEST_F(RecorderWrapperTest, AUseAcrossAChangeOfTheUtcOffsetIsFiledAsTwo) {
  for (const bool toSummer : {true, false}) {
    fs::remove_all(DriveRoot / "KRONALYX");
    const std::time_t before = std::time(nullptr);
    const std::time_t change = before + 5;  // time enough for a loaded machine to start it
    const std::string zone = ZoneChangingAt(change, toSummer);
    auto env = Env();
    env["TZ"] = zone;
    const ToolRun run = RunProgram(
        {ToolPath("kronalyx-record").string(), "--name", "editor", "--", "sleep", "8"}, "", env);
    ASSERT_EQ(ExitCode(run.Status), 0) << run.Err;
    ExpectUseSplitAt(RecordsOf(FileOf("EDITOR.KXD")), zone, before, change, std::time(nullptr));
  }
}

// The zone set anew while a use goes on (its file replaced, as setting the system's zone
// does): the use so far ends in the old local time, and the rest is a use in the new one.
TEST_F(RecorderWrapperTest, AUseAcrossANewTimeZoneIsFiledAsTwo) {
  const fs::path zone = DriveRoot / "localtime";
  fs::copy_file("/usr/share/zoneinfo/Etc/UTC", zone);
  const std::time_t before = std::time(nullptr);
  const pid_t recorder =
      StartRecording({"--name", "editor", "--", "sleep", "8"}, {{"TZ", ":" + zone.string()}});
  ASSERT_NE(WaitForChild(recorder), 0);
  ASSERT_TRUE(WaitForSize(FileOf("EDITOR.KXD"), 12));
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const std::time_t set = std::time(nullptr);
  fs::copy_file("/usr/share/zoneinfo/Etc/GMT-1", DriveRoot / "next");  // an hour ahead
  fs::rename(DriveRoot / "next", zone);
  ASSERT_EQ(ExitCode(WaitFor(recorder)), 0) << ReadAll(DriveRoot / "err");
  const std::time_t after = std::time(nullptr);
  const auto records = RecordsOf(FileOf("EDITOR.KXD"));
  ASSERT_EQ(records.size(), 2u);
  PinnedTimeZone utc("UTC0");
  ExpectUseWithin(records[0], before, set);
  ExpectUseWithin(records[1], set + 3600, after + 3600);
}

TEST_F(RecorderWrapperTest, PassesOnTheCommandsExitStatusAndRecordsTheUse) {
  ToolRun run = Record({"--name", "failing", "--", "sh", "-c", "exit 3"});
  EXPECT_EQ(ExitCode(run.Status), 3) << run.Err;
  run = Record({"--name", "killed.kxd", "--", "sh", "-c", "kill -KILL $$"});
  EXPECT_TRUE(WIFSIGNALED(run.Status) && WTERMSIG(run.Status) == SIGKILL) << run.Status;
  EXPECT_EQ(RecordsOf(FileOf("FAILING.KXD")).size(), 1u);
  EXPECT_EQ(RecordsOf(FileOf("KILLED.KXD")).size(), 1u);
}

TEST_F(RecorderWrapperTest, SignalsSentToTheRecorderReachTheCommand) {
  const std::vector<int> signals = {SIGTERM, SIGINT,  SIGHUP,      SIGUSR1,
                                    SIGUSR2, SIGALRM, SIGRTMIN + 1};
  for (const int signal : signals) {
    const pid_t recorder = StartRecording({"--name", "SLEEPER", "--", "sleep", "60"});
    ASSERT_NE(WaitForChild(recorder), 0);
    ::kill(recorder, signal);
    const int status = WaitFor(recorder);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << ": " << status;
  }
  EXPECT_EQ(RecordsOf(FileOf("SLEEPER.KXD")).size(), signals.size());

  // A command that handles the signal ends as it chooses, and that is what is passed on.
  const pid_t recorder = StartRecording(
      {"--name", "TRAPPER", "--", "sh", "-c", "trap 'exit 7' TERM; sleep 60 & wait"});
  const pid_t shell = WaitForChild(recorder);
  ASSERT_NE(shell, 0);
  const pid_t sleeper = WaitForChild(shell);  // the trap is set once the shell has started it
  ASSERT_NE(sleeper, 0);
  ::kill(recorder, SIGTERM);
  EXPECT_EQ(ExitCode(WaitFor(recorder)), 7);
  ::kill(sleeper, SIGKILL);
  EXPECT_EQ(RecordsOf(FileOf("TRAPPER.KXD")).size(), 1u);
}

TEST_F(RecorderWrapperTest, RefusesWhatCannotBeRecorded) {
  const struct {
    std::vector<std::string> Args;
    int Exit;
    std::string Message;
  } cases[] = {
      {{"--name", "../../x", "--", "true"}, 2, "is not a DOS name"},
      {{"--name", "TOOLONGNAME", "--", "true"}, 2, "is not a DOS name"},
      {{"--", "+++"}, 2, "give one with --name"},
      {{"--"}, 2, "no command given"},
      {{"--bogus", "true"}, 2, "unknown option --bogus"},
      {{"--watch", "vim", "--", "true"}, 2, "--watch takes no command"},
      {{"--", "kronalyx-no-such-command"}, 127, "cannot run kronalyx-no-such-command"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Record(c.Args);
    EXPECT_EQ(ExitCode(run.Status), c.Exit) << c.Args.front();
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
  }
  // Nothing that ran, nothing recorded; no name ever reached outside the data directory.
  std::error_code error;
  EXPECT_EQ(std::distance(fs::directory_iterator(DriveRoot / "KRONALYX", error),
                          fs::directory_iterator()),
            0);
  EXPECT_FALSE(fs::exists(DriveRoot.parent_path() / "X.KXD"));
}

// A use that cannot be recorded is a warning: the command runs all the same, and its status
// is the recorder's.
TEST_F(RecorderWrapperTest, TheCommandRunsAndItsStatusStandsWhenTheUseCannotBeRecorded) {
  const fs::path outside = DriveRoot.parent_path() / (DriveRoot.filename().string() + "-outside");
  const struct {
    std::string What;
    std::function<void()> Plant;
    std::string Message;
  } cases[] = {
      {"no data directory", [&] { std::ofstream(DriveRoot / "KRONALYX") << ""; },
       "is not a directory"},
      {"a directory for the file", [&] { fs::create_directories(FileOf("SH.KXD")); },
       "Is a directory"},
      {"a link to a file outside",
       [&] {
         std::ofstream(outside) << "mine";
         fs::create_directories(FileOf(""));
         fs::create_symlink(outside, FileOf("sh.kxd"));
       },
       "refused the symbolic link"},
      {"a dangling link",
       [&] {
         fs::create_directories(FileOf(""));
         fs::create_symlink(outside, FileOf("SH.KXD"));
       },
       "refused the symbolic link"},
  };
  for (const auto& c : cases) {
    fs::remove_all(DriveRoot);
    fs::remove(outside);
    fs::create_directories(DriveRoot);
    c.Plant();
    const ToolRun run = Record({"--", "sh", "-c", "echo ran; exit 3"});
    EXPECT_EQ(ExitCode(run.Status), 3) << c.What << ": " << run.Err;
    EXPECT_EQ(run.Out, "ran\n") << c.What;
    EXPECT_NE(run.Err.find("the use of SH was not recorded"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << c.What << ": " << run.Err;
    // Nothing was written through a link: the file outside is as it was, and a dangling link
    // made nothing.
    if (fs::exists(outside)) {
      EXPECT_EQ(ReadAll(outside), "mine") << c.What;
    }
  }
  EXPECT_FALSE(fs::exists(outside));
}

// A failure that passes is told once, however many looks meet it, and the end says the use
// was recorded after all.
TEST_F(RecorderWrapperTest, AFailureThatPassesIsToldOnceAndTheUseIsRecorded) {
  const fs::path blocker = DriveRoot / "KRONALYX";  // a file where the data directory goes
  std::ofstream(blocker) << "";
  const ToolRun run =
      Record({"--name", "MENDED", "--", "sh", "-c", "sleep 2; rm \"$0\"", blocker.string()});
  EXPECT_EQ(ExitCode(run.Status), 0) << run.Err;
  const std::string yet = "the use of MENDED is not recorded yet";
  const std::size_t told = run.Err.find(yet);
  ASSERT_NE(told, std::string::npos) << run.Err;
  EXPECT_EQ(run.Err.find(yet, told + 1), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("the use of MENDED is recorded", told), std::string::npos) << run.Err;
  EXPECT_EQ(RecordsOf(FileOf("MENDED.KXD")).size(), 1u);
}

TEST_F(RecorderWrapperTest, AUseInProgressSurvivesKillingTheRecorder) {
  const std::time_t before = std::time(nullptr);
  const pid_t recorder = StartRecording({"--name", "SLEEPER", "--", "sleep", "60"});
  const pid_t command = WaitForChild(recorder);
  ASSERT_NE(command, 0);
  ASSERT_TRUE(WaitForSize(FileOf("SLEEPER.KXD"), 12));
  ::kill(recorder, SIGKILL);
  WaitFor(recorder);
  ::kill(command, SIGKILL);
  const auto records = RecordsOf(FileOf("SLEEPER.KXD"));
  ASSERT_EQ(records.size(), 1u);
  ExpectUseWithin(records[0], before, std::time(nullptr));
}

// A lock that another process holds for long is not waited out: the command's status and a
// signal are answered at once, and the uses are written once the lock is free.
TEST_F(RecorderWrapperTest, ALockHeldElsewhereHoldsBackNeitherTheStatusNorASignal) {
  fs::create_directories(FileOf(""));
  std::ofstream(FileOf("HELD.KXD")) << "";
  LockHolder holder(FileOf("HELD.KXD"));
  ASSERT_TRUE(holder.Holds());
  // The lock is held for ten minutes; the recorder must not wait for it.
  const auto started = std::chrono::steady_clock::now();
  const ToolRun run = Record({"--name", "HELD", "--", "sh", "-c", "exit 3"});
  EXPECT_EQ(ExitCode(run.Status), 3) << run.Err;
  EXPECT_NE(run.Err.find("records it once the lock is free"), std::string::npos) << run.Err;

  const pid_t recorder = StartRecording({"--name", "HELD", "--", "sleep", "60"});
  ASSERT_TRUE(WaitForText(DriveRoot / "err", "the use of HELD is not recorded yet"));
  ::kill(recorder, SIGTERM);
  const int status = WaitFor(recorder);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_TRUE(RecordsOf(FileOf("HELD.KXD")).empty());

  holder.Release();
  ASSERT_TRUE(WaitForSize(FileOf("HELD.KXD"), 24));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(RecordsOf(FileOf("HELD.KXD")).size(), 2u);
}

// Started outside a login (a service, a cron job), with no home anywhere, the recorder does
// not make one in the current directory.
TEST_F(RecorderWrapperTest, WithNoHomeNothingIsWrittenWhereItHappensToRun) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as a user the system does not know";
  const fs::path here = DriveRoot / "here";
  fs::create_directories(here);
  fs::permissions(DriveRoot, fs::perms::all);
  fs::permissions(here, fs::perms::all);
  // Relative values are no home either, as the XDG rules say.
  for (const std::string environment :
       {"-u HOME -u XDG_DATA_HOME", "HOME=. XDG_DATA_HOME=data", "-u XDG_DATA_HOME HOME=home"}) {
    const ToolRun run =
        RunProgram({"sh", "-c",
                    "cd \"$0\" && exec setpriv --reuid=54321 --regid=54321 --clear-groups env -u "
                    "KRONALYX_DRIVE_C " +
                        environment + " \"$1\" -- sh -c 'echo ran; exit 4'",
                    here.string(), ToolPath("kronalyx-record").string()},
                   "");
    EXPECT_EQ(ExitCode(run.Status), 4) << run.Err;
    EXPECT_EQ(run.Out, "ran\n");
    EXPECT_NE(run.Err.find("no home directory"), std::string::npos) << environment << run.Err;
    EXPECT_EQ(std::distance(fs::directory_iterator(here), fs::directory_iterator()), 0);
  }
}

}  // namespace
}  // namespace kx::testing
