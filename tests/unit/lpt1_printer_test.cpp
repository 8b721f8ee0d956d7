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

namespace kx::platform {
namespace {

namespace fs = std::filesystem;

class Lpt1PrinterTest : public ::testing::Test {
 protected:
  Lpt1PrinterTest() {
    std::random_device random;
    Dir = fs::temp_directory_path() / ("kronalyx-lpt1-" + std::to_string(random()));
    fs::create_directories(Dir);
  }
  ~Lpt1PrinterTest() override { fs::remove_all(Dir); }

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
  Lpt1Printer printer((Dir / "no" / "such" / "dir" / "lp").string(), Dir);
  EXPECT_EQ(WriteCode(printer, "x"), 24);
}

TEST_F(Lpt1PrinterTest, FullDiskIsDiskFull) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Lpt1Printer printer("/dev/full", Dir);
  EXPECT_EQ(WriteCode(printer, "line\r\n"), 61);
}

TEST_F(Lpt1PrinterTest, FifoWithoutReaderIsNotReadyAndAReaderThatLeavesIsAWriteFault) {
  const fs::path fifo = Dir / "printer";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Lpt1Printer printer(fifo.string(), Dir);
  EXPECT_EQ(WriteCode(printer, "one\r\n"), 24);

  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(WriteCode(printer, "one\r\n"), 0);
  EXPECT_EQ(ReadAvailable(reader), "one\r\n");
  ::close(reader);
  // The reader went away: a write fault, and the program lives on (no SIGPIPE).
  EXPECT_EQ(WriteCode(printer, "two\r\n"), 25);
  EXPECT_EQ(WriteCode(printer, "two\r\n"), 24);

  reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(WriteCode(printer, "two\r\n"), 0);
  EXPECT_EQ(ReadAvailable(reader), "two\r\n");
  ::close(reader);
}

TEST_F(Lpt1PrinterTest, CommandGetsTheByteStreamOnItsInput) {
  const fs::path out = Dir / "spooled";
  {
    Lpt1Printer printer("|cat > '" + out.string() + "'", Dir);
    printer.Write("\r\nheading\r\n");
    printer.Write("\f");
  }
  EXPECT_EQ(Contents(out), "\r\nheading\r\n\f");
}

TEST_F(Lpt1PrinterTest, AReaderThatTakesNothingForTheReadyTimeoutIsNotReady) {
  const fs::path fifo = Dir / "printer";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // open, and never read
  ASSERT_GE(reader, 0);
  Lpt1Printer printer(fifo.string(), Dir);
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
    const rlim_t unlimited = limit.rlim_cur;
    limit.rlim_cur = 9;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Lpt1Printer printer(file.string(), Dir);
    const std::int16_t failed = WriteCode(printer, "line\r\n");
    limit.rlim_cur = unlimited;
    ::setrlimit(RLIMIT_FSIZE, &limit);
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
  while (code == 0 && std::chrono::steady_clock::now() < deadline) {
    code = WriteCode(printer, std::string(4096, 'x'));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(code, 25);
}

TEST(Lpt1FailureCodes, HostErrorsMapToDosCodes) {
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
