// The drives kronalyx-report reads: each once, however it is named; one it cannot read is an
// error, not an empty report; and a file is read whole, never part way through an append.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "support/program_test.h"
#include "support/scoped_environment.h"
#include "unit/report_command_run.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;

class ReportDrivesTest : public ProgramTest {
 protected:
  // Adds no --drive, so a case can leave the drive to KRONALYX_DRIVE_C, and asks for all dates, so
  // the uses count whatever day is taken as today.
  ReportRun Report(std::vector<std::string> args) {
    args.insert(args.end(), {"--format", "csv", "--period", "all"});
    return RunReport(args);
  }
  const UsageRecord Hour = Use("12-02-1996 09:00", "12-02-1996 10:00");
};

TEST_F(ReportDrivesTest, ADriveOrDataDirectoryThatCannotBeReadIsAnErrorNotAnEmptyReport) {
  const std::string drive = DriveRoot.string();
  const fs::path data = DriveRoot / "KRONALYX";
  // Plant only holds the steps; the loop runs them once the drive is empty. A case names its drive
  // through Args or DriveC, not both.
  const struct {
    std::string What;
    std::function<void()> Plant;
    std::vector<std::string> Args;
    std::optional<std::string> DriveC;  // KRONALYX_DRIVE_C
    // 2 when the path named as a drive is missing, not a directory or cannot be resolved; 1 when
    // it is a directory but it or its data cannot be read.
    int Status;
    std::string Says;
  } cases[] = {
      {"a file for the data directory",
       [&] { std::ofstream(data) << ""; },
       {"--drive", drive},
       {},
       1,
       "the data directory " + data.string() + " is not a directory"},
      {"a link to itself",
       [&] { fs::create_symlink("KRONALYX", data); },
       {"--drive", drive},
       {},
       1,
       "cannot read the data directory " + data.string() + ": Too many levels"},
      {"an unreadable data directory",
       [&] {
         fs::create_directories(data / "EDITOR.KXD");
         // Permissions go last: without them nothing more could be created inside.
         fs::permissions(data, fs::perms::none);
       },
       {"--drive", drive},
       {},
       1,
       "cannot read the data directory " + data.string()},
      {"an unreadable drive",
       [&] { fs::permissions(DriveRoot, fs::perms::none); },
       {"--drive", drive},
       {},
       1,
       "cannot read drive C " + drive + ": Permission denied"},
      {"a file for --drive",
       [&] { std::ofstream(DriveRoot / "file") << ""; },
       {"--drive", (DriveRoot / "file").string()},
       {},
       2,
       "--drive " + drive + "/file: not a directory"},
      {"a file for KRONALYX_DRIVE_C",
       [&] { std::ofstream(DriveRoot / "file") << ""; },
       {},
       (DriveRoot / "file").string(),
       2,
       "KRONALYX_DRIVE_C " + drive + "/file: not a directory"},
      {"no KRONALYX_DRIVE_C",
       [] {},
       {},
       (DriveRoot / "none").string(),
       2,
       "KRONALYX_DRIVE_C " + drive + "/none: no such directory"},
      {"a KRONALYX_DRIVE_C link to itself",
       [&] { fs::create_symlink("loop", DriveRoot / "loop"); },
       {},
       (DriveRoot / "loop").string(),
       2,
       "KRONALYX_DRIVE_C " + drive + "/loop: Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    fs::permissions(DriveRoot, fs::perms::owner_all);
    for (const auto& entry : fs::directory_iterator(DriveRoot)) {
      // fs::permissions follows links and would throw on a link to itself, while fs::remove_all
      // takes the link away without following it. A directory needs its permissions back before
      // its contents can be removed.
      if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all);
      fs::remove_all(entry.path());
    }
    c.Plant();
    ScopedEnvironment env({{"KRONALYX_DRIVE_C", c.DriveC}});
    // As root a directory without permissions can still be read: run as a user who cannot.
    RunAsUnprivilegedUser([&] {
      const ReportRun run = Report(c.Args);
      EXPECT_EQ(run.Status, c.Status) << run.Err;
      // A script must not take a failed read for a report without uses.
      EXPECT_EQ(run.Out, "");
      EXPECT_NE(run.Err.find("kronalyx-report: " + c.Says), std::string::npos) << run.Err;
    });
    fs::permissions(DriveRoot, fs::perms::owner_all);
  }
}

TEST_F(ReportDrivesTest, TheSameDriveGivenTwiceIsReadOnce) {
  // One use of 60 minutes: reading the same data twice would give 120,2 in place of 60,1.
  AddDataFile("EDITOR.KXD", {Hour});
  const fs::path other = DriveRoot.parent_path() / (DriveRoot.filename().string() + "-other");
  fs::create_directories(other);
  fs::create_symlink(DriveRoot, other / "link");
  fs::create_symlink(DriveRoot / "KRONALYX", other / "data");
  fs::create_directories(other / "C");
  // This drive is a directory of its own, and just its data directory, here in lower case, leads
  // to the first drive's. Comparing the drives' resolved paths would miss that.
  fs::create_symlink(DriveRoot / "KRONALYX", other / "C" / "kronalyx");
  const std::string once = "EDITOR.KXD,60,1,1996-12-02T09:00,1996-12-02T10:00,within-period\r\n";
  for (const std::string& second :
       {DriveRoot.string(), DriveRoot.string() + "/", DriveRoot.string() + "/KRONALYX/..",
        (other / "link").string(), (other / "C").string()}) {
    const ReportRun run = Report({"--drive", DriveRoot.string(), "--drive", second});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find(once), std::string::npos) << second << ":\n" << run.Out;
  }
  // It lies beside DriveRoot, not under it, so it is removed here; the links go and what they lead
  // to stays.
  fs::remove_all(other);
}

// The recorder appends under an exclusive lock; a report that came in the middle waits for
// it, so it sees the whole record, not a torn tail.
TEST_F(ReportDrivesTest, AnAppendInProgressIsWaitedForNotReportedAsATornTail) {
  AddDataFile("EDITOR.KXD", {Hour});
  const int fd = ::open((DataDirectory() / "EDITOR.KXD").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  // Locked before the report starts, so the report cannot read first. A flock lock belongs to the
  // open file, not the process, so it holds against another open of the file in this same process.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const UsageRecordBytes bytes = EncodeUsageRecord(Hour);
  // 8 of the record's 12 bytes: read now, they would be a torn tail.
  ASSERT_EQ(::write(fd, bytes.data(), 8), 8);
  std::thread appender([&] {
    // The pause gives the report time to reach the locked file; the close after the last 4 bytes
    // releases the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(::write(fd, bytes.data() + 8, 4), 4);
    ::close(fd);
  });
  const ReportRun run = Report({"--drive", DriveRoot.string()});
  appender.join();
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");
  // The second record counts in full: 60 and 60 minutes, two uses.
  EXPECT_NE(run.Out.find("EDITOR.KXD,120,2,"), std::string::npos) << run.Out;
}

}  // namespace
}  // namespace kx::testing
