/*
 * Checks how Lpt1Printer delivers a printout to a plain file, to a device or FIFO, and to a shell
 * command given after '|'. Bytes go in through Write and EndJob closes the printout; a failure in
 * either comes out as a RuntimeError, whose code WriteCode and EndCode return as a number. Tests
 * can therefore repeat a failed call and then look at what reached the target. The codes expected
 * are 24 for a printer that is not ready, 25 for a write fault, 61 for a full disk and 57 for
 * other file errors.
 */
#include "platform/lpt1_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "platform/runtime_error.h"
#include "support/proc_file.h"

namespace kx::platform {
namespace {

namespace fs = std::filesystem;

class Lpt1PrinterTest : public ::testing::Test {
 protected:
  // create_directories accepts a directory that already exists, so it is the random number that
  // keeps test processes running side by side out of each other's files.
  Lpt1PrinterTest() {
    std::random_device random;
    Dir = fs::temp_directory_path() / ("kronalyx-lpt1-" + std::to_string(random()));
    fs::create_directories(Dir);
  }
  // Runs after the test body, when the printers declared there are already destroyed.
  ~Lpt1PrinterTest() override { fs::remove_all(Dir); }

  // A file that cannot be opened gives an empty string, just as an empty file does. Binary mode
  // keeps "\r\n" and "\f" as they were written.
  static std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // The code the write fails with, 0 when it succeeds.
  static std::int16_t WriteCode(Lpt1Printer& printer, std::string_view bytes) {
    try {
      printer.Write(bytes);
    } catch (const RuntimeError& failure) {
      return failure.Code;
    }
    return 0;
  }
  static std::string ReadAvailable(int fd) {
    std::string out;
    char buffer[256];
    ssize_t n;
    // Meant for a descriptor opened with O_NONBLOCK: once the pipe is empty, read returns -1 while
    // a writer still has it open, or 0 when none has, and the loop ends either way instead of
    // blocking.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
      out.append(buffer, static_cast<std::size_t>(n));
    return out;
  }

  fs::path Dir;
};

TEST_F(Lpt1PrinterTest, UnsetMeansLpt1PrnOnDriveCAppendedTo) {
  {
    Lpt1Printer printer("", Dir);
    printer.Write("first\r\n");
  }
  // The first printer is gone by now, so the expected text shows that a new one adds to the file
  // instead of truncating it.
  Lpt1Printer printer("", Dir);
  printer.Write("second\r\n\f");
  EXPECT_EQ(Contents(Dir / "LPT1.PRN"), "first\r\nsecond\r\n\f");
}

TEST_F(Lpt1PrinterTest, AFileIsAppendedToAsItStands) {
  const fs::path file = Dir / "printout.txt";
  std::ofstream(file, std::ios::binary) << "kept\n";
  Lpt1Printer printer(file.string(), Dir);
  printer.Write("line\r\n");
  printer.Write("\f");
  EXPECT_EQ(Contents(file), "kept\nline\r\n\f");
}

TEST_F(Lpt1PrinterTest, PathThatCannotBeOpenedIsNotReady) {
  // Made outside WriteCode, so the constructor must not throw. The failed open has to show on the
  // first write.
  Lpt1Printer printer((Dir / "no" / "such" / "dir" / "lp").string(), Dir);
  EXPECT_EQ(WriteCode(printer, "x"), 24);
}

TEST_F(Lpt1PrinterTest, FullDiskIsDiskFull) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Lpt1Printer printer("/dev/full", Dir);
  // Writes to /dev/full fail with ENOSPC. The code is 61 and not 27, the one Lpt1WriteFailureCode
  // gives for the same error when its printer flag is set.
  EXPECT_EQ(WriteCode(printer, "line\r\n"), 61);
}

TEST_F(Lpt1PrinterTest, FifoWithoutReaderIsNotReadyAndAReaderThatLeavesIsAWriteFault) {
  const fs::path fifo = Dir / "printer";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Lpt1Printer printer(fifo.string(), Dir);
  // An ordinary open of a FIFO for writing waits for a reader and would hang here. The printer has
  // to report 24 instead.
  EXPECT_EQ(WriteCode(printer, "one\r\n"), 24);

  // O_NONBLOCK lets the reading end open at once and lets ReadAvailable stop at an empty pipe. The
  // same printer must now succeed, so its earlier failure may not stick.
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(WriteCode(printer, "one\r\n"), 0);
  EXPECT_EQ(ReadAvailable(reader), "one\r\n");
  ::close(reader);
  // The reader went away: a write fault, and the program lives on (no SIGPIPE).
  EXPECT_EQ(WriteCode(printer, "two\r\n"), 25);
  // Now 24 instead of 25: the broken connection has been given up, and a new attempt finds no
  // reader.
  EXPECT_EQ(WriteCode(printer, "two\r\n"), 24);

  reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(WriteCode(printer, "two\r\n"), 0);
  // The line failed twice before this and still arrives once.
  EXPECT_EQ(ReadAvailable(reader), "two\r\n");
  ::close(reader);
}

TEST_F(Lpt1PrinterTest, CommandGetsTheByteStreamOnItsInput) {
  const fs::path out = Dir / "spooled";
  {
    Lpt1Printer printer("|cat > '" + out.string() + "'", Dir);
    printer.Write("\r\nheading\r\n");
    printer.Write("\f");
    // Ends the command's input, so that cat finishes, and waits for its exit. The file can then be
    // read without polling.
    printer.EndJob(PrintoutEnd::Completed);
  }
  EXPECT_EQ(Contents(out), "\r\nheading\r\n\f");
}

TEST_F(Lpt1PrinterTest, AReaderThatTakesNothingForTheReadyTimeoutIsNotReady) {
  const fs::path fifo = Dir / "printer";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // open, and never read
  ASSERT_GE(reader, 0);
  Lpt1Printer printer(fifo.string(), Dir);
  // Kept short because the test lasts at least this long. The write below is 1 MiB, against the 64
  // KiB a Linux pipe holds by default.
  printer.ReadyTimeout = std::chrono::milliseconds(200);
  // More than the pipe holds, so the write must wait on the reader.
  EXPECT_EQ(WriteCode(printer, std::string(1 << 20, 'x')), 24);
  ::close(reader);
}

TEST_F(Lpt1PrinterTest, ALineThatFailsPartWayIsInTheFileOnceAfterTheRetry) {
  const fs::path file = Dir / "printout.txt";
  std::ofstream(file, std::ios::binary) << "kept\n";
  // In a child, so the file size limit binds no other test: it lets "line\r\n" in only up to
  // "line", and the retry is made with the limit lifted.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered. The hard limit stays, so the child may raise the soft one
    // again for the retry.
    const rlim_t unlimited = limit.rlim_cur;
    // "kept\n" is 5 bytes, which leaves room for the 4 of "line". With SIGXFSZ ignored, going past
    // the limit is an error the printer can report and not a signal that ends the child.
    limit.rlim_cur = 9;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Lpt1Printer printer(file.string(), Dir);
    const std::int16_t failed = WriteCode(printer, "line\r\n");
    limit.rlim_cur = unlimited;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The whole line is sent again, yet the file must not hold "lineline". The child then leaves
    // through _exit, which runs no destructors, so the fixture's directory is still there for the
    // parent.
    const std::int16_t retried = WriteCode(printer, "line\r\n");
    ::_exit(retried == 0 ? failed : 255);  // the code of the failed write, if the retry printed
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 57) << "255: the retry failed";
  EXPECT_EQ(Contents(file), "kept\nline\r\n");
}

TEST_F(Lpt1PrinterTest, CommandThatStopsReadingIsAWriteFault) {
  Lpt1Printer printer("|exit 0", Dir);
  std::int16_t code = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The first writes may fit into the pipe before the command has exited, so writing goes on until
  // one fails. The deadline keeps a printer that reports nothing from looping forever.
  while (code == 0 && std::chrono::steady_clock::now() < deadline) {
    code = WriteCode(printer, std::string(4096, 'x'));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(code, 25);
}

// The code the end of a completed printout fails with, 0 when it succeeds.
std::int16_t EndCode(Lpt1Printer& printer) {
  try {
    printer.EndJob(PrintoutEnd::Completed);
  } catch (const RuntimeError& failure) {
    return failure.Code;
  }
  return 0;
}

// A command that appends its input and then "<end>" to a file, one job after another.
std::string AppendingCommand(const fs::path& out) {
  // The ';' prints "<end>" whatever cat returns, and after all its input. Counting the marks in
  // the file therefore counts the jobs.
  return "cat >> '" + out.string() + "'; printf '<end>' >> '" + out.string() + "'";
}

// The first time, runs failing (which takes some input or all of it, then fails) and leaves
// a mark; from then on appends as AppendingCommand does.
std::string FailingOnceCommand(const fs::path& mark, const std::string& failing,
                               const fs::path& out) {
  // The mark is made before the failing part runs, so the next start takes the other branch. This
  // string already begins with '|', while the one from AppendingCommand needs it added.
  return "|if [ -e '" + mark.string() + "' ]; then " + AppendingCommand(out) + "; else : > '" +
         mark.string() + "'; " + failing + "; exit 1; fi";
}

// True while the process runs (a zombie waiting for its parent has ended).
bool Running(pid_t pid) {
  // The line reads like "123 (sleep) S 1". The name may itself contain ')', so the last one is
  // searched for, and the state letter stands two characters after it. Text without a ')', such as
  // an empty one, counts as ended.
  const std::string text = kx::testing::ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
  const auto end = text.rfind(')');
  return end != std::string::npos && end + 2 < text.size() && text[end + 2] != 'Z';
}

TEST_F(Lpt1PrinterTest, EachPrintoutIsACommandOfItsOwnThatHasEndedWhenThePrintoutHas) {
  const fs::path out = Dir / "spooled";
  Lpt1Printer printer("|" + AppendingCommand(out), Dir);
  printer.Write("one\r\n");
  printer.Write("\f");
  printer.EndJob(PrintoutEnd::Completed);
  // Read straight after EndJob: "<end>" is there only if EndJob waited for the command to exit.
  EXPECT_EQ(Contents(out), "one\r\n\f<end>");
  printer.Write("two\r\n\f");
  printer.EndJob(PrintoutEnd::Completed);
  EXPECT_EQ(Contents(out), "one\r\n\f<end>two\r\n\f<end>");
  printer.EndJob(PrintoutEnd::Completed);  // nothing printed: no job
  EXPECT_EQ(Contents(out), "one\r\n\f<end>two\r\n\f<end>");
}

TEST_F(Lpt1PrinterTest, AFileIsClosedAfterEachPrintoutAndMadeAgainWhenRemoved) {
  const fs::path file = Dir / "printout.txt";
  Lpt1Printer printer(file.string(), Dir);
  printer.Write("first\r\n\f");
  printer.EndJob(PrintoutEnd::Completed);
  // Had the printer kept the file open, the second printout would go to the deleted file and
  // nothing would appear under this name.
  fs::remove(file);
  printer.Write("second\r\n\f");
  printer.EndJob(PrintoutEnd::Completed);
  EXPECT_EQ(Contents(file), "second\r\n\f");
}

TEST_F(Lpt1PrinterTest, ACommandThatFailsOrCannotRunIsOfflineOrTurnedOff) {
  for (const std::string command :
       {"exit 3", "kronalyx-no-such-command", "cat > /dev/null; exit 1", "kill -9 $$"}) {
    Lpt1Printer printer("|" + command, Dir);
    // The failure shows on a write when the command is gone by then, else at the end.
    std::int16_t code = WriteCode(printer, "line\r\n");
    // Each step is tried only while the earlier ones succeeded, so code keeps the first failure,
    // wherever it appears.
    if (code == 0) code = WriteCode(printer, "\f");
    if (code == 0) code = EndCode(printer);
    EXPECT_EQ(code, 25) << command;
  }
}

TEST_F(Lpt1PrinterTest, ACommandsErrorOutputIsKeptInLpt1ErrUntilTheNextCommand) {
  Lpt1Printer failing("|echo printed; echo 'lp: Error - No default destination.' >&2; exit 1", Dir);
  EXPECT_EQ(failing.CommandErrors(), Dir / "LPT1.ERR");
  std::int16_t code = WriteCode(failing, "line\r\n");
  if (code == 0) code = EndCode(failing);
  EXPECT_EQ(code, 25);
  // "printed" went to standard output and must not be in here.
  EXPECT_EQ(Contents(Dir / "LPT1.ERR"), "lp: Error - No default destination.\n");

  // Shares Dir and so the same LPT1.ERR, which has to be emptied when this command starts.
  Lpt1Printer quiet("|cat > /dev/null", Dir);
  EXPECT_EQ(WriteCode(quiet, "line\r\n"), 0);
  EXPECT_EQ(EndCode(quiet), 0);
  EXPECT_EQ(Contents(Dir / "LPT1.ERR"), "");
}

TEST_F(Lpt1PrinterTest, RetriesAfterACommandFailedPrintTheWholePrintoutOnceInOneJob) {
  const fs::path out = Dir / "spooled";
  const fs::path failed = Dir / "failed";
  const std::string lines[] = {"one\r\n", "two\r\n", "three\r\n", "\f"};
  // The first command fails after three bytes, or once it has read everything.
  for (const std::string consumes : {"head -c 3 > /dev/null", "cat > /dev/null"}) {
    // Without the mark the first command of each round fails again, and without the old output the
    // comparison covers this round alone.
    fs::remove(out);
    fs::remove(failed);
    Lpt1Printer printer(FailingOnceCommand(failed, consumes, out), Dir);
    int failures = 0;
    for (const std::string& line : lines)
      while (WriteCode(printer, line) != 0) ASSERT_LT(++failures, 5);
    while (EndCode(printer) != 0) ASSERT_LT(++failures, 5);
    EXPECT_GE(failures, 1) << consumes;
    // The failed command may have swallowed lines whose writes had succeeded. They must be sent
    // again to the next command, and the single "<end>" shows that one job printed everything.
    EXPECT_EQ(Contents(out), "one\r\ntwo\r\nthree\r\n\f<end>") << consumes;
  }
}

TEST_F(Lpt1PrinterTest, AGivenUpPrintoutEndsWithWhatWasPrintedAndIsNotSentAgain) {
  const fs::path out = Dir / "spooled";
  Lpt1Printer printer("|" + AppendingCommand(out), Dir);
  printer.Write("part\r\n");
  printer.EndJob(PrintoutEnd::GivenUp);
  // Giving up still lets a working command finish normally, hence the end mark.
  EXPECT_EQ(Contents(out), "part\r\n<end>");

  const fs::path failed = Dir / "failed";
  Lpt1Printer failsOnce(FailingOnceCommand(failed, "cat > /dev/null", out), Dir);
  failsOnce.Write("lost\r\n");
  EXPECT_EQ(EndCode(failsOnce), 25);
  // After the failed end the printer still holds "lost" for a retry. Giving up drops it, so the
  // next command gets "next" alone.
  failsOnce.EndJob(PrintoutEnd::GivenUp);
  failsOnce.Write("next\r\n\f");
  EXPECT_EQ(EndCode(failsOnce), 0);
  EXPECT_EQ(Contents(out), "part\r\n<end>next\r\n\f<end>");
}

TEST_F(Lpt1PrinterTest, ACommandStillRunningAfterItsInputEndedIsNotReadyAndIsStopped) {
  const fs::path pidFile = Dir / "pid";
  // The sleep is the shell's child: stopping the command stops its whole process group.
  Lpt1Printer printer("|cat > /dev/null; sleep 60 & echo $! > '" + pidFile.string() + "'; wait",
                      Dir);
  printer.ReadyTimeout = std::chrono::milliseconds(300);
  printer.Write("line\r\n");
  EXPECT_EQ(EndCode(printer), 24);
  const pid_t sleeper = std::stoi(Contents(pidFile));
  // A killed process may take a moment to go. The 30 seconds are less than the sleep's 60, so a
  // sleep that ended by itself cannot pass for a stopped one.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Running(sleeper) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(Running(sleeper));
}

TEST_F(Lpt1PrinterTest, WaitingForACommandToExitAnswersWhatEndsTheProgram) {
  struct Ending {};
  Lpt1Printer printer("|cat > /dev/null; sleep 1", Dir);
  // The sleep keeps the command alive after its input has ended, so EndJob has to wait. It must
  // call this hook meanwhile and let the exception through.
  printer.WhileWaiting = [] { throw Ending{}; };
  printer.Write("line\r\n");
  EXPECT_THROW(printer.EndJob(PrintoutEnd::Completed), Ending);
}

TEST_F(Lpt1PrinterTest, AProgramThatEndsLeavesACommandThatHasTheWholePrintoutToFinishIt) {
  struct Ending {};
  const fs::path out = Dir / "spooled";
  {
    // The output gets its final name by a rename when it is complete, so the loop below cannot
    // find a half-written file. Destroying the printer at the end of this block must not stop the
    // command.
    Lpt1Printer printer("|cat > '" + out.string() + ".part'; sleep 0.2; mv '" + out.string() +
                            ".part' '" + out.string() + "'",
                        Dir);
    printer.WhileWaiting = [] { throw Ending{}; };
    printer.Write("whole\r\n\f");
    EXPECT_THROW(printer.EndJob(PrintoutEnd::Completed), Ending);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Contents(out), "whole\r\n\f");
}

TEST(Lpt1FailureCodes, HostErrorsMapToDosCodes) {
  // ENOSPC is listed twice because its code depends on the printer flag: 61 without it, 27 with
  // it. EFBIG gives the 57 that the file size limit test expects.
  const struct {
    int Error;
    bool Printer;
    std::int16_t Code;
  } cases[] = {
      {EPIPE, false, 25}, {EIO, true, 25},     {ENXIO, false, 25},  {ENOSPC, false, 61},
      {ENOSPC, true, 27}, {EDQUOT, false, 61}, {EINVAL, false, 57}, {EFBIG, false, 57},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Lpt1WriteFailureCode(c.Error, c.Printer), c.Code) << c.Error << " " << c.Printer;
}

}  // namespace
}  // namespace kx::platform
