// The printed report through a real terminal, with LPT1 on a FIFO and on /dev/full: the
// device-error box for a printer that is not there, the retry once it is, and giving up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>

#include "pty_session.h"
#include "xterm_keys.h"

namespace kx::e2e {
namespace {

struct Today {
  int Year, Month, Day;
};

Today Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string ShortDate(const Today& d) {
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[16];
  std::snprintf(text, sizeof text, "%02d%s%02d", d.Day, kMonths[d.Month - 1], d.Year % 100);
  return text;
}

// One use today from 09:00 to 09:05, the only data file, so it is selected at start-up.
void AddTodaysUse(PtySession& session) {
  const Today t = Now();
  const unsigned char record[12] = {static_cast<unsigned char>(t.Year & 0xFF),
                                    static_cast<unsigned char>(t.Year >> 8),
                                    static_cast<unsigned char>(t.Day),
                                    static_cast<unsigned char>(t.Month),
                                    0,
                                    9,
                                    static_cast<unsigned char>(t.Year & 0xFF),
                                    static_cast<unsigned char>(t.Year >> 8),
                                    static_cast<unsigned char>(t.Day),
                                    static_cast<unsigned char>(t.Month),
                                    5,
                                    9};
  session.AddDataFile("EDITOR.KXD",
                      std::string_view(reinterpret_cast<const char*>(record), sizeof record));
}

std::string ExpectedPrintout() {
  const Today t = Now();
  const std::string today = ShortDate(t);
  // The default period: 30 days before today to today.
  std::tm start{};
  start.tm_year = t.Year - 1900;
  start.tm_mon = t.Month - 1;
  start.tm_mday = t.Day - 30;
  start.tm_hour = 12;
  std::mktime(&start);
  const std::string first = ShortDate({start.tm_year + 1900, start.tm_mon + 1, start.tm_mday});
  return "\r\nElapsed Time Report for EDITOR   " + today + "\r\n" + "For the period " + first +
         " to " + today + "\r\n\r\n" + "    Start            End        Hrs:Min\r\n" +
         "-------------   -------------   -------\r\n" + today + "  9:00   " + today +
         "  9:05      :05\r\n" + "\r\nTotal time = 0 Hours 5 Minutes\r\n\f";
}

// Reads the FIFO until it holds at least size bytes or the deadline passes.
std::string ReadFor(int fd, std::size_t size, std::chrono::milliseconds deadline) {
  std::string got;
  const auto end = std::chrono::steady_clock::now() + deadline;
  char buffer[4096];
  while (got.size() < size && std::chrono::steady_clock::now() < end) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0)
      got.append(buffer, static_cast<std::size_t>(n));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return got;
}

class PrinterE2eTest : public ::testing::Test {
 protected:
  void StartPrinting(const std::string& lpt1) {
    AddTodaysUse(Session);
    Session.Start({{"KRONALYX_LPT1", lpt1}});
    ASSERT_TRUE(Session.WaitForText("EDITOR.KXD")) << Session.Screen();
    Session.Send(kF9);
    ASSERT_TRUE(Session.WaitForText("Make sure that the printer is ready.", 11))
        << Session.Screen();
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
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Session.Send(kEnter);
  const std::string expected = ExpectedPrintout();
  EXPECT_EQ(ReadFor(reader, expected.size(), std::chrono::seconds(15)), expected);
  ASSERT_TRUE(Session.WaitStable());
  EXPECT_EQ(Session.Screen().find("Printer error"), std::string::npos) << Session.Screen();
  ::close(reader);
  Exit();
}

TEST_F(PrinterE2eTest, FullDiskShowsItsTextAndEscapePrintsNothingMore) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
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
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(ReadFor(reader, 1, std::chrono::milliseconds(800)), "");
  ::close(reader);
  Exit();
}

}  // namespace
}  // namespace kx::e2e
