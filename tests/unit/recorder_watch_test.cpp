#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "recorder/process_watch.h"
#include "recorder/watcher.h"
#include "support/program_test.h"
#include "unit/recorder_test_support.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The uses followed minute by minute, and what the watcher says of them.
class RecorderWatcherTest : public RecorderTimeTest {
 protected:
  std::vector<std::string> Said;
};

TEST_F(RecorderWatcherTest, EachUseIsOnTheDiskFromTheLookThatSawItStartToTheOneThatSawItEnd) {
  Watcher watcher(DriveRoot, {{"VIM", {"vim", "vi"}}, {"GCC", {"gcc"}}},
                  [&](const std::string& s) { Said.push_back(s); });
  watcher.Look({"bash"}, At(0));
  EXPECT_FALSE(fs::exists(DataDirectory() / "VIM.KXD"));
  watcher.Look({"vi", "bash"}, At(1));
  EXPECT_EQ(Records("VIM.KXD"), std::vector{Use(Moment(1), Moment(1))});
  watcher.Look({"vim", "vi", "gcc"}, At(2) + 30);  // overlapping processes: still one use
  EXPECT_EQ(Records("VIM.KXD"), std::vector{Use(Moment(1), Moment(2))});
  EXPECT_EQ(watcher.InUse(), (std::set<std::string>{"GCC", "VIM"}));
  watcher.Look({"gcc"}, At(4));
  EXPECT_EQ(Records("VIM.KXD"), std::vector{Use(Moment(1), Moment(4))});
  watcher.Look({"gcc", "vim"}, At(5));  // a new use of vim begins
  EXPECT_TRUE(watcher.Finish(At(7)));
  EXPECT_EQ(Records("VIM.KXD"),
            (std::vector{Use(Moment(1), Moment(4)), Use(Moment(5), Moment(7))}));
  EXPECT_EQ(Records("GCC.KXD"), std::vector{Use(Moment(2), Moment(7))});
  EXPECT_TRUE(watcher.InUse().empty());
  EXPECT_TRUE(Said.empty());
}

TEST_F(RecorderWatcherTest, UsesThatCannotBeWrittenAreKeptAndWrittenWhenTheyCanBe) {
  Watcher watcher(DriveRoot, {{"VIM", {"vim"}}}, [&](const std::string& s) { Said.push_back(s); });
  std::ofstream(DriveRoot / "KRONALYX") << "";  // no data directory can be made
  watcher.Look({"vim"}, At(1));
  watcher.Look({}, At(2));
  watcher.Look({"vim"}, At(3));
  EXPECT_FALSE(watcher.Finish(At(4)));
  ASSERT_EQ(Said.size(), 1u);  // said once, not at every look
  EXPECT_NE(Said[0].find("is not a directory"), std::string::npos) << Said[0];
  fs::remove(DriveRoot / "KRONALYX");
  EXPECT_TRUE(watcher.Finish(At(9)));
  EXPECT_EQ(Records("VIM.KXD"),
            (std::vector{Use(Moment(1), Moment(2)), Use(Moment(3), Moment(4))}));
  EXPECT_EQ(Said.back(), "the uses that were waiting are recorded");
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
    for (pid_t pid : Watchers) {
      ::kill(pid, SIGKILL);
      WaitFor(pid);
    }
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

  // Starts a watcher with these arguments, through the command before if any, and waits until
  // it says it watches, or ends.
  pid_t StartWatching(std::vector<std::string> args, const std::string& log = "err",
                      std::vector<std::string> before = {}) {
    args.insert(args.begin(), {ToolPath("kronalyx-record").string(), "--interval", "0.1"});
    args.insert(args.begin(), before.begin(), before.end());
    fs::remove(DriveRoot / log);  // what an earlier watcher said is no sign of this one
    auto env = Env;
    env["KRONALYX_DRIVE_C"] = DriveRoot.string();
    const pid_t watcher = Spawn(args, env, {"", DriveRoot / "out", DriveRoot / log});
    Watchers.push_back(watcher);
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (ReadAll(DriveRoot / log).find("watching") == std::string::npos && !HasEnded(watcher) &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(20ms);
    return watcher;
  }
  pid_t StartWatching(const std::string& names) { return StartWatching({"--watch", names}); }
  // Without reaping it, so that WaitFor still gives its status.
  static bool HasEnded(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
  }
  // Waits for a watcher to end; its status.
  int Reap(pid_t watcher) {
    std::erase(Watchers, watcher);
    return WaitFor(watcher);
  }
  int StopWatching(pid_t watcher) {
    ::kill(watcher, SIGTERM);
    return Reap(watcher);
  }
  fs::path FileOf(const std::string& name) const { return DriveRoot / "KRONALYX" / name; }

  const std::string Program = "kxw" + std::to_string(::getpid() % 100000);
  const std::string Link = "kxl" + std::to_string(::getpid() % 100000);
  const std::string DosName = "KXW" + std::to_string(::getpid() % 100000) + ".KXD";
  const fs::path Bin = DriveRoot / "bin";
  std::vector<pid_t> Started;
  std::vector<pid_t> Watchers;  // killed at the end, should a test fail before it stops one
  std::map<std::string, std::string> Env;  // more of the watchers' environment
};

TEST_F(RecorderWatchTest, ProcessesAreSeenByTheirExecutableAndTheNameTheyWereStartedAs) {
  EXPECT_FALSE(Sees(Program));
  const pid_t linked = Run(Link);
  EXPECT_TRUE(WaitUntilSeen(Program));
  EXPECT_TRUE(Sees(Link));
  End(linked);
  EXPECT_FALSE(Sees(Program));
}

// With the idle rule, a watched process's activity is the last input on its controlling
// terminal; one started outside any terminal has none to tell. A name with ") " in it must not
// throw off the reading of /proc/PID/stat.
TEST_F(RecorderWatchTest, AProcessOnATerminalTellsItsLastInputThere) {
  const std::string onTerminal = "kx) 1 2 " + std::to_string(::getpid() % 100000);
  fs::copy_file("/bin/sleep", Bin / onTerminal);
  int master = -1, slave = -1;
  char path[256] = {};
  ASSERT_EQ(::openpty(&master, &slave, path, nullptr, nullptr), 0);
  struct stat device {};
  ASSERT_EQ(::fstat(slave, &device), 0);
  ::close(slave);
  // Each in a session of its own: the first terminal it opens becomes its controlling one.
  auto start = [&](const std::string& name, const char* terminal) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setsid();
      const int fd = ::open(terminal, O_RDWR);
      for (int to : {0, 1, 2}) ::dup2(fd, to);
      ::execl((Bin / name).c_str(), name.c_str(), "60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    Started.push_back(pid);
    return pid;
  };
  const pid_t typed = start(onTerminal, path);
  start(Program, "/dev/null");
  ASSERT_TRUE(WaitUntilSeen(onTerminal));
  ASSERT_TRUE(WaitUntilSeen(Program));

  const ProcessLook look = LookAtProcesses({onTerminal, Program});
  EXPECT_TRUE(look.Names.count(onTerminal) && look.Names.count(Program));
  ASSERT_EQ(look.Terminals.count(Program), 0u);
  ASSERT_EQ(look.Terminals.count(onTerminal), 1u);
  const std::vector<Terminal> terminals = look.Terminals.at(onTerminal);
  EXPECT_EQ(terminals, (std::vector{Terminal{device.st_rdev, typed}}));

  const timespec input[2] = {{1000000000, 0}, {UTIME_OMIT, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path, input, 0), 0);
  std::string why;
  EXPECT_EQ(LastInput(terminals, why), 1000000000);
  EXPECT_EQ(LastInput({}, why), std::nullopt);
  EXPECT_EQ(why, "no controlling terminal");
  ::close(master);
}

TEST_F(RecorderWatchTest, RecordsOneUseOfAProcessThatCameAndWent) {
  const pid_t watcher = StartWatching(Program);
  const std::time_t before = std::time(nullptr);
  const pid_t process = Run(Program);
  ASSERT_TRUE(WaitForSize(FileOf(DosName), 12));  // on the disk while it runs
  std::this_thread::sleep_for(1s);
  End(process);
  std::this_thread::sleep_for(500ms);
  const std::time_t after = std::time(nullptr);
  EXPECT_EQ(ExitCode(StopWatching(watcher)), 0);
  const auto records = RecordsOf(FileOf(DosName));
  ASSERT_EQ(records.size(), 1u);
  ExpectUseWithin(records[0], before, after);
}

TEST_F(RecorderWatchTest, AUseAcrossAChangeOfTheUtcOffsetIsFiledAsTwo) {
  for (const bool toSummer : {true, false}) {
    fs::remove_all(DriveRoot / "KRONALYX");
    const std::time_t before = std::time(nullptr);
    const std::time_t change = before + 6;  // time enough for a loaded machine to start both
    const std::string zone = ZoneChangingAt(change, toSummer);
    Env["TZ"] = zone;
    const pid_t watcher = StartWatching(Program);
    const pid_t process = Run(Program);
    ASSERT_TRUE(WaitForSize(FileOf(DosName), 12));
    while (std::time(nullptr) <= change + 1) std::this_thread::sleep_for(100ms);
    // The use in progress is already two records on the disk, not one rewritten across it.
    EXPECT_EQ(RecordsOf(FileOf(DosName)).size(), 2u);
    End(process);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(ExitCode(StopWatching(watcher)), 0);
    ExpectUseSplitAt(RecordsOf(FileOf(DosName)), zone, before, change, std::time(nullptr));
  }
}

// The zone set anew while a use goes on: the use so far ends in the old local time, and the
// rest is a use in the new one.
TEST_F(RecorderWatchTest, AUseAcrossANewTimeZoneIsFiledAsTwo) {
  const fs::path zone = DriveRoot / "localtime";
  fs::copy_file("/usr/share/zoneinfo/Etc/UTC", zone);
  Env["TZ"] = ":" + zone.string();
  const std::time_t before = std::time(nullptr);
  const pid_t watcher = StartWatching(Program);
  const pid_t process = Run(Program);
  ASSERT_TRUE(WaitForSize(FileOf(DosName), 12));
  std::this_thread::sleep_for(1s);
  const std::time_t set = std::time(nullptr);
  fs::copy_file("/usr/share/zoneinfo/Etc/GMT-1", DriveRoot / "next");  // an hour ahead
  fs::rename(DriveRoot / "next", zone);
  ASSERT_TRUE(WaitForSize(FileOf(DosName), 24));
  End(process);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(ExitCode(StopWatching(watcher)), 0);
  const std::time_t after = std::time(nullptr);
  const auto records = RecordsOf(FileOf(DosName));
  ASSERT_EQ(records.size(), 2u);
  PinnedTimeZone utc("UTC0");
  ExpectUseWithin(records[0], before, set);
  ExpectUseWithin(records[1], set + 3600, after + 3600);
}

// A crash of the watcher loses no use in progress, and frees the data directory for the next.
TEST_F(RecorderWatchTest, AUseInProgressSurvivesKillingTheWatcher) {
  const std::time_t before = std::time(nullptr);
  Run(Program);
  const pid_t watcher = StartWatching(Program);
  ASSERT_TRUE(WaitForSize(FileOf(DosName), 12));
  ::kill(watcher, SIGKILL);
  EXPECT_TRUE(WIFSIGNALED(Reap(watcher)));
  const auto records = RecordsOf(FileOf(DosName));
  ASSERT_EQ(records.size(), 1u);
  ExpectUseWithin(records[0], before, std::time(nullptr));

  const pid_t next = StartWatching(Program);
  ASSERT_TRUE(WaitForSize(FileOf(DosName), 24));  // the use goes on in a new record
  EXPECT_EQ(ExitCode(StopWatching(next)), 0);
}

TEST_F(RecorderWatchTest, ASecondWatcherOfTheDataDirectorySaysSoAndRecordsNothing) {
  const pid_t first = StartWatching(Program);
  const pid_t second = StartWatching({"--watch", Program + ",other"}, "second");
  EXPECT_EQ(ExitCode(Reap(second)), 1);
  const std::string said = ReadAll(DriveRoot / "second");
  EXPECT_NE(said.find("another watcher (process " + std::to_string(first) + ")"), std::string::npos)
      << said;
  EXPECT_EQ(said.find("watching"), std::string::npos) << said;
  Run(Program);
  ASSERT_TRUE(WaitForSize(FileOf(DosName), 12));
  EXPECT_EQ(ExitCode(StopWatching(first)), 0);
  EXPECT_EQ(RecordsOf(FileOf(DosName)).size(), 1u);

  const pid_t after = StartWatching(Program);  // one watcher after the other is fine
  EXPECT_NE(ReadAll(DriveRoot / "err").find("watching"), std::string::npos);
  EXPECT_EQ(ExitCode(StopWatching(after)), 0);
}

// A lock file deleted, or a data directory moved away and made again, would let a second
// watcher in: the first takes the new lock at its next look, or, when the second got there
// first, ends.
TEST_F(RecorderWatchTest, AWatcherWhoseLockWasDeletedOrReplacedTakesItAgainOrEnds) {
  const fs::path lock = FileOf(".kronalyx-record.lock");
  Run(Program);
  const pid_t first = StartWatching(Program);
  ASSERT_TRUE(WaitForSize(FileOf(DosName), 12));
  const std::string pid = std::to_string(first) + "\n";
  const std::vector<std::pair<std::string, std::function<void()>>> losses = {
      {"deleted", [&] { fs::remove(lock); }},
      {"directory replaced",
       [&] {
         fs::rename(FileOf(""), DriveRoot / "KRONALYX.OLD");
         fs::create_directories(FileOf(""));
       }},
  };
  const std::string taken = "was deleted or replaced: taken again";
  for (std::size_t at = 0; const auto& [what, lose] : losses) {
    SCOPED_TRACE(what);
    lose();
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (ReadAll(DriveRoot / "err").find(taken, at) == std::string::npos &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(20ms);
    at = ReadAll(DriveRoot / "err").find(taken, at);
    ASSERT_NE(at, std::string::npos);
    ++at;
    EXPECT_EQ(ReadAll(lock), pid);
    const pid_t second = StartWatching({"--watch", Program}, "second");
    EXPECT_EQ(ExitCode(Reap(second)), 1);
  }

  // Stopped between two looks, it finds a second watcher with the new lock: it ends.
  ::kill(first, SIGSTOP);
  fs::remove(lock);
  const pid_t second = StartWatching({"--watch", Program}, "second");
  ASSERT_FALSE(HasEnded(second));
  ::kill(first, SIGCONT);
  EXPECT_EQ(ExitCode(Reap(first)), 1);
  EXPECT_NE(ReadAll(DriveRoot / "err")
                .find("(process " + std::to_string(second) + ") already records the uses in " +
                      (DriveRoot / "KRONALYX").string() + ": this watcher ends"),
            std::string::npos)
      << ReadAll(DriveRoot / "err");
  EXPECT_EQ(ExitCode(StopWatching(second)), 0);
}

// However the watch is ended, short of SIGKILL, its open uses get the time it ended; the
// signals that are not the usual ways to stop it end it as they would end any process.
TEST_F(RecorderWatchTest, EverySignalThatEndsTheWatchRecordsItsOpenUses) {
  Run(Program);
  std::size_t uses = 0;
  for (const int signal : {SIGTERM, SIGHUP, SIGUSR1, SIGQUIT, SIGALRM, SIGRTMIN + 3}) {
    const pid_t watcher = StartWatching(Program);
    ++uses;
    ASSERT_TRUE(WaitForSize(FileOf(DosName), uses * 12)) << signal;
    ::kill(watcher, signal);
    const int status = Reap(watcher);
    if (signal == SIGTERM || signal == SIGHUP)
      EXPECT_EQ(ExitCode(status), 0) << signal;
    else
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << ": " << status;
    EXPECT_EQ(RecordsOf(FileOf(DosName)).size(), uses) << signal;
  }
}

// A lock that another process holds on one data file holds up neither the looks at the other
// programs nor the end of the watch.
TEST_F(RecorderWatchTest, ALockHeldElsewhereStopsNeitherTheLooksNorTheWatch) {
  const std::string other = "kxo" + std::to_string(::getpid() % 100000);
  fs::copy_file("/bin/sleep", Bin / other);
  fs::create_directories(FileOf(""));
  std::ofstream(FileOf(DosName)) << "";
  LockHolder holder(FileOf(DosName));
  ASSERT_TRUE(holder.Holds());
  const pid_t watcher = StartWatching(Program + "," + other);
  Run(Program);
  ASSERT_TRUE(WaitForText(DriveRoot / "err", "is not recorded yet"));
  Run(other);
  ASSERT_TRUE(WaitForSize(FileOf("KXO" + other.substr(3) + ".KXD"), 12));
  const auto told = std::chrono::steady_clock::now();
  const int status = StopWatching(watcher);
  EXPECT_LT(std::chrono::steady_clock::now() - told, 30s);
  // The use whose file stayed locked is lost, and said to be.
  EXPECT_EQ(ExitCode(status), 125);
  EXPECT_NE(ReadAll(DriveRoot / "err").find("some uses could not be recorded"), std::string::npos);
  EXPECT_EQ(RecordsOf(FileOf("KXO" + other.substr(3) + ".KXD")).size(), 1u);
}

// What the watch was started to ignore (nohup: a hang-up) it goes on ignoring.
TEST_F(RecorderWatchTest, ASignalIgnoredAtTheStartDoesNotEndTheWatch) {
  // nohup starts it with SIGHUP ignored.
  const pid_t ignoring = StartWatching({"--watch", Program}, "nohup", {"nohup"});
  ::kill(ignoring, SIGHUP);
  Run(Program);  // seen and recorded: the watch goes on
  ASSERT_TRUE(WaitForSize(FileOf(DosName), 12));
  EXPECT_EQ(ExitCode(StopWatching(ignoring)), 0);
}

TEST_F(RecorderWatchTest, ListedProgramsThePathCannotStartAreNamedOnceAtTheStart) {
  const pid_t watcher = StartWatching({"--watch", Program + ",sh"});
  Run(Program);  // not on the PATH, yet still recorded
  ASSERT_TRUE(WaitForSize(FileOf(DosName), 12));
  EXPECT_EQ(ExitCode(StopWatching(watcher)), 0);
  const std::string said = ReadAll(DriveRoot / "err");
  const std::string named = "not found on the PATH: " + Program + " (";
  const std::size_t at = said.find(named);
  ASSERT_NE(at, std::string::npos) << said;
  EXPECT_LT(at, said.find("watching")) << said;
  EXPECT_EQ(said.find("not found on the PATH", at + 1), std::string::npos) << said;
}

TEST_F(RecorderWatchTest, AWatchListFileNamesTheDataFiles) {
  std::ofstream(DriveRoot / "watch")
      << "# what I use\n\n  EDITOR=" << Program << "  \nkronalyx-never-run\n";
  const pid_t watcher = StartWatching({"--watch-file", (DriveRoot / "watch").string()});
  Run(Program);
  ASSERT_TRUE(WaitForSize(FileOf("EDITOR.KXD"), 12));
  EXPECT_EQ(ExitCode(StopWatching(watcher)), 0);
  EXPECT_FALSE(fs::exists(FileOf(DosName)));

  // Two programs that would share a file are refused before anything is watched.
  const ToolRun refused = RunProgram(
      {ToolPath("kronalyx-record").string(), "--watch", "gnome-calculator,gnome-calendar"}, "",
      {{"KRONALYX_DRIVE_C", DriveRoot.string()}});
  EXPECT_EQ(ExitCode(refused.Status), 2);
  EXPECT_NE(refused.Err.find("would share GNOME-CA.KXD"), std::string::npos) << refused.Err;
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
