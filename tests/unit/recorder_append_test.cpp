#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/drive_c.h"
#include "platform/runtime_error.h"
#include "support/program_test.h"
#include "support/record_bytes.h"
#include "unit/recorder_test_support.h"
#include "unit/tool_process.h"
#include "usage/data_file_writer.h"
#include "usage/record_append.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;

class RecorderAppendTest : public ProgramTest {
 protected:
  fs::path File() { return DataDirectory() / "EDITOR.KXD"; }
  RecordPlace PlaceOf(int index) {
    struct stat info {};
    ::stat(File().c_str(), &info);
    return {info.st_dev, info.st_ino, static_cast<off_t>(index) * kUsageRecordBytes};
  }
  const UsageRecord First = Use("01-02-1997 09:00", "01-02-1997 10:30");
  const UsageRecord Second = Use("01-03-1997 10:00", "01-03-1997 10:00");
};

TEST_F(RecorderAppendTest, CutsATornTailBackBeforeAppending) {
  for (int torn : {0, 1, 11}) {
    AddRawDataFile("EDITOR.KXD",
                   RecordBytes({First}) + std::string(static_cast<std::size_t>(torn), '\x07'));
    AppendUsageRecords(File(), std::span(&Second, 1));
    EXPECT_EQ(fs::file_size(File()), 24u) << torn;
    EXPECT_EQ(RecordsOf(File()), (std::vector<UsageRecord>{First, Second})) << torn;
  }
}

TEST_F(RecorderAppendTest, CreatesTheFileAndRefusesWhatIsNotARegularFile) {
  AppendUsageRecords(File(), std::span(&First, 1));
  EXPECT_EQ(RecordsOf(File()), std::vector<UsageRecord>{First});
  fs::create_directories(DataDirectory() / "DIR.KXD");
  EXPECT_THROW(AppendUsageRecords(DataDirectory() / "DIR.KXD", std::span(&First, 1)),
               std::system_error);
  ASSERT_EQ(::mkfifo((DataDirectory() / "PIPE.KXD").c_str(), 0644), 0);
  EXPECT_THROW(AppendUsageRecords(DataDirectory() / "PIPE.KXD", std::span(&First, 1)),
               std::system_error);
}

// Every writer appends many distinct records at once; none may tear or interleave, and a torn
// tail left at the start is repaired under the lock by whichever comes first.
TEST_F(RecorderAppendTest, ConcurrentRecordersNeverTearRecords) {
  constexpr int kWriters = 4, kEach = 300;
  AddRawDataFile("EDITOR.KXD", "\x01\x02\x03\x04\x05");
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (int i = 0; i < kEach; ++i) {
        UsageRecord r = Use("01-01-2000 00:00", "01-01-2000 00:00");
        r.StartYear = static_cast<std::int16_t>(2000 + w);
        r.StopYear = r.StartYear;
        r.StartHour = r.StopHour = static_cast<std::uint8_t>(i / 60);
        r.StartMinute = r.StopMinute = static_cast<std::uint8_t>(i % 60);
        AppendUsageRecords(File(), std::span(&r, 1));
      }
      ::_exit(0);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) EXPECT_EQ(ExitCode(WaitFor(pid)), 0);
  ASSERT_EQ(fs::file_size(File()), static_cast<std::uintmax_t>(kWriters * kEach * 12));
  std::vector<int> next(kWriters, 0);
  for (const UsageRecord& r : RecordsOf(File())) {
    ASSERT_EQ(r.StartYear, r.StopYear);
    ASSERT_EQ(UsageRecordProblem(r), "");
    const int w = r.StartYear - 2000;
    ASSERT_TRUE(w >= 0 && w < kWriters) << r.StartYear;
    // Each writer's own records stay in the order it wrote them.
    EXPECT_EQ(r.StartHour * 60 + r.StartMinute, next[static_cast<std::size_t>(w)]++);
  }
  for (int count : next) EXPECT_EQ(count, kEach);
}

// A recorder waiting for the lock while the file is replaced must add to the new file, not to
// the old one that is no longer there.
TEST_F(RecorderAppendTest, AppendWaitingWhileTheFileIsReplacedLandsInTheNewFile) {
  AddDataFile("EDITOR.KXD", {First});
  const int held = ::open(File().c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const pid_t appender = ::fork();
  if (appender == 0) {
    ::close(held);  // the copy shares the lock, which must stay with the test alone
    AppendUsageRecords(File(), std::span(&Second, 1));
    ::_exit(0);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let it wait for the lock
  const fs::path replacement = DataDirectory() / "new";
  std::ofstream(replacement, std::ios::binary) << "";
  fs::rename(replacement, File());
  ::close(held);
  EXPECT_EQ(ExitCode(WaitFor(appender)), 0);
  EXPECT_EQ(RecordsOf(File()), std::vector<UsageRecord>{Second});
}

TEST_F(RecorderAppendTest, ReplaceKeepsTheFilesModeAndLeavesNoTemporary) {
  AddDataFile("EDITOR.KXD", {First, First});
  fs::permissions(File(), fs::perms(0640));
  ReplaceUsageFile(File(), std::span(&Second, 1));
  EXPECT_EQ(RecordsOf(File()), std::vector<UsageRecord>{Second});
  EXPECT_EQ(fs::status(File()).permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_EQ(std::distance(fs::directory_iterator(DataDirectory()), fs::directory_iterator()), 1);
}

// A record rewritten in place while Kronalyx reads the file is seen whole, before or after,
// even where it lies across a page of the file (record 342, bytes 4092 to 4103), where a read
// without the lock sees half of a change thousands of times a second.
TEST_F(RecorderAppendTest, ARecordRewrittenInPlaceIsNeverReadHalfChanged) {
  constexpr int kRecords = 343, kAcrossAPage = 341, kRewrites = 500;
  std::vector<UsageRecord> records(kRecords, First);
  AddDataFile("EDITOR.KXD", records);
  // Every byte of the two differs, so any mix of them is neither.
  UsageRecord a = Use("01-01-2000 00:00", "01-01-2000 00:00");
  const UsageRecord b = Use("12-31-2999 23:59", "12-31-2999 23:59");
  a.StartYear = a.StopYear = 1998;
  RecordPlace place = PlaceOf(kAcrossAPage);
  ASSERT_TRUE(RewriteUsageRecord(File(), place, First, a));
  const pid_t writer = ::fork();
  if (writer == 0) {
    for (int i = 0; i < kRewrites; ++i) {
      if (!RewriteUsageRecord(File(), place, a, b) || !RewriteUsageRecord(File(), place, b, a))
        ::_exit(1);
      // A recorder rewrites a use once a minute; one that never let go of the lock would be
      // a locked file to the reader.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::_exit(0);
  }
  platform::DriveC drive(DriveRoot);
  const int handle = drive.OpenRecordFile("C:\\KRONALYX\\EDITOR.KXD");
  int torn = 0, reads = 0, status = 0;
  while (::waitpid(writer, &status, WNOHANG) == 0) {
    const std::string bytes = drive.ReadRecord(handle, 1, kRecords * kUsageRecordBytes);
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kRecords * kUsageRecordBytes));
    UsageRecordBytes record;
    std::copy_n(bytes.begin() + kAcrossAPage * kUsageRecordBytes, kUsageRecordBytes,
                record.begin());
    const UsageRecord seen = DecodeUsageRecord(record);
    if (seen != a && seen != b) ++torn;
    ++reads;
  }
  drive.Close(handle);
  EXPECT_EQ(ExitCode(status), 0);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}

TEST_F(RecorderAppendTest, AFileLockedForLongIsALockedFileToTheReaderUntilItIsFree) {
  AddDataFile("EDITOR.KXD", {First});
  platform::DriveC drive(DriveRoot);
  const int handle = drive.OpenRecordFile("C:\\KRONALYX\\EDITOR.KXD");
  const int held = ::open(File().c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  try {
    drive.ReadRecord(handle, 1, 12);
    ADD_FAILURE() << "read a file whose writer holds its lock";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.Code, error_code::kPermissionDenied);
  }
  ::close(held);
  EXPECT_EQ(drive.ReadRecord(handle, 1, 12).size(), 12u);  // a retry gets it
  drive.Close(handle);
}

}  // namespace
}  // namespace kx::testing
