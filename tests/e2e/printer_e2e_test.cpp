// The printed report through a real terminal, with LPT1 on a FIFO and on /dev/full: the
// device-error box for a printer that is not there, the retry once it is, and giving up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "pty_session.h"
#include "todays_printout.h"
#include "xterm_keys.h"

namespace kx::e2e {
namespace {

// Reads the FIFO until it holds at least size bytes or the deadline passes.
std::string ReadFor(int fd, std::size_t size, std::chrono::milliseconds deadline) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + deadline;
  char buffer[4096];
  // Asking for one byte where none should come makes this wait out the whole deadline; a longer
  // request returns as soon as enough has arrived.
  while (got.size() < size && std::chrono::steady_clock::now() < end) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // On a non-blocking FIFO, read gives 0 while no writer has it open and -1 while a writer is
    // there but has sent nothing. Both mean "not yet" here, so neither ends the loop.
    if (n > 0)
      got.append(buffer, static_cast<std::size_t>(n));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return got;
}

// Until the file holds exactly the bytes, or the deadline passes; gives what it holds.
std::string WaitForContents(const std::filesystem::path& file, const std::string& bytes) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < end) {
    // Opened afresh on each turn, because the file may not exist yet or may have been removed and
    // made again. One that cannot be opened reads as empty.
    std::ifstream in(file, std::ios::binary);
    got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (got == bytes) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return got;
}

class PrinterE2eTest : public ::testing::Test {
 protected:
  void StartPrinting(const std::string& lpt1) {
    // The data file is written before the program starts, and its name on the screen shows that it
    // was listed before F9 is sent.
    AddTodaysUses(Session, "EDITOR.KXD");
    Session.Start({{"KRONALYX_LPT1", lpt1}});
    ASSERT_TRUE(Session.WaitForText("EDITOR.KXD")) << Session.Screen();
    Print();
  }
  void Print() {
    Session.Send(kF9);
    ASSERT_TRUE(Session.WaitForText("Make sure that the printer is ready.", 11))
        << Session.Screen();
    // F9 only brings up the question; this Enter starts the printing.
    Session.Send(kEnter);
  }
  void Exit() {
    Session.Send(kF10);
    EXPECT_EQ(Session.WaitExit(), 0) << Session.Screen();
  }
  PtySession Session;
};

TEST_F(PrinterE2eTest, FifoWithoutReaderIsNotReadyAndEnterPrintsOnceItHasOne) {
  const std::string fifo = (Session.DriveC() / "printer.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  StartPrinting(fifo);
  ASSERT_TRUE(Session.WaitForText(" ** Printer error: cable not attached ** ", 11))
      << Session.Screen();
  // Without O_NONBLOCK this open would block until a writer came. It comes before Enter so that
  // the retry finds a reader.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Session.Send(kEnter);
  const std::string expected = ExpectedPrintout("EDITOR.KXD");
  // A chunk may carry more than was asked for, so surplus bytes read with the last one fail the
  // comparison too.
  EXPECT_EQ(ReadFor(reader, expected.size(), std::chrono::seconds(15)), expected);
  ASSERT_TRUE(Session.WaitStable());
  EXPECT_EQ(Session.Screen().find("Printer error"), std::string::npos) << Session.Screen();
  ::close(reader);
  Exit();
}

TEST_F(PrinterE2eTest, FullDiskShowsItsTextAndEscapePrintsNothingMore) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Linux lets /dev/full be opened but fails each write with ENOSPC, so the error comes from
  // writing, not from opening.
  StartPrinting("/dev/full");
  ASSERT_TRUE(Session.WaitForText(" ** Disk drive is full ** ", 11)) << Session.Screen();
  Session.Send(kEscape);
  ASSERT_TRUE(Session.WaitStable());
  EXPECT_EQ(Session.Screen().find("Disk drive is full"), std::string::npos) << Session.Screen();
  Exit();
}

TEST_F(PrinterE2eTest, EscapeInTheBoxPrintsNothingMore) {
  const std::string fifo = (Session.DriveC() / "printer.fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  StartPrinting(fifo);
  ASSERT_TRUE(Session.WaitForText(" ** Printer error: cable not attached ** ", 11))
      << Session.Screen();
  Session.Send(kEscape);
  ASSERT_TRUE(Session.WaitStable());
  // The reader arrives only after Escape: a printout still being retried would now get through and
  // show up within the 800 ms.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(ReadFor(reader, 1, std::chrono::milliseconds(800)), "");
  ::close(reader);
  Exit();
}

TEST_F(PrinterE2eTest, AFileRemovedBetweenTwoPrintoutsIsMadeAgainForTheSecond) {
  const std::filesystem::path file = Session.DriveC() / "printout.prn";
  const std::string expected = ExpectedPrintout("EDITOR.KXD");
  StartPrinting(file.string());
  // The first printout must be complete before the file is removed; afterwards only the second can
  // supply the expected bytes.
  ASSERT_EQ(WaitForContents(file, expected), expected);
  std::filesystem::remove(file);
  Print();
  EXPECT_EQ(WaitForContents(file, expected), expected);
  Exit();
}

TEST_F(PrinterE2eTest, ACommandThatCannotRunIsOfflineEachTimeItIsTried) {
  StartPrinting("|kronalyx-no-such-command");
  for (int attempt = 1; attempt <= 2; ++attempt) {
    ASSERT_TRUE(Session.WaitForText(" ** Printer error: offline or turned off ** ", 11))
        << attempt << "\n"
        << Session.Screen();
    // Enter on the first pass tries the command again and must bring the box back; Escape on the
    // second gives up.
    Session.Send(attempt == 1 ? kEnter : kEscape);
    ASSERT_TRUE(Session.WaitStable());
  }
  EXPECT_EQ(Session.Screen().find("Printer error"), std::string::npos) << Session.Screen();
  Exit();
}

}  // namespace
}  // namespace kx::e2e
