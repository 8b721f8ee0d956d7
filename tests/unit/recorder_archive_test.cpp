// A data file never grows past what the reports read: the recorder moves its older records to
// the archive first, and no reader or other writer can make a record counted twice or lost on
// the way (a recorder killed part way: recorder_end_to_end_test.cpp).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/drive_c.h"
#include "recorder/open_use.h"
#include "support/program_test.h"
#include "support/record_bytes.h"
#include "unit/recorder_test_support.h"
#include "unit/report_command_run.h"
#include "usage/record_append.h"
#include "usage/record_archive.h"
#include "usage/record_reader.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;

class RecorderArchiveTest : public RecorderTimeTest {
 protected:
  fs::path File() { return DataDirectory() / "EDITOR.KXD"; }
  fs::path Archive() { return DataDirectory() / "ARCHIVE"; }
  // Uses of a minute each, three minutes apart, every one different.
  static std::vector<UsageRecord> Uses(int count, int from = 0) {
    std::vector<UsageRecord> uses;
    for (int i = from; i < from + count; ++i) uses.push_back(UseRecord(At(i * 3), At(i * 3 + 1)));
    return uses;
  }
  // A file one record short of the reports' limit, readable by its owner only.
  std::vector<UsageRecord> FileAtTheLimit() {
    fs::remove_all(DataDirectory());
    auto uses = Uses(kUnreadableRecordCount - 1);
    AddRawDataFile("EDITOR.KXD", RecordBytes(uses));
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
    return uses;
  }
  // Every record the data file and its archive hold, as kronalyx-report finds them.
  std::vector<UsageRecord> AllRecords() {
    struct stat info {};
    const int fd = ::open(File().c_str(), O_RDONLY);
    ::fstat(fd, &info);
    std::vector<UsageRecord> all;
    for (const fs::path& part : ArchivedParts(File(), info, fd)) {
      const auto records = RecordsOf(part);
      all.insert(all.end(), records.begin(), records.end());
    }
    ::close(fd);
    const auto current = RecordsOf(File());
    all.insert(all.end(), current.begin(), current.end());
    return all;
  }
  static std::vector<std::string> Entries(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static fs::perms Mode(const fs::path& file) { return fs::status(file).permissions(); }
};

TEST_F(RecorderArchiveTest, TheAppendThatWouldReachTheLimitMovesTheOlderHalfFirst) {
  std::vector<UsageRecord> uses = FileAtTheLimit();
  uses.pop_back();
  AddRawDataFile("EDITOR.KXD", RecordBytes(uses));
  // The last record before the limit is a use in progress, as another recorder would have it.
  OpenUse open(DriveRoot, "EDITOR", At(900000));
  ASSERT_TRUE(open.Checkpoint(At(900000)));
  uses.push_back(UseRecord(At(900000), At(900000)));
  const UsageRecord next = Uses(1, 99999).front();
  std::string archived;
  AppendDurableRecord(File(), next, &archived);
  uses.push_back(next);
  EXPECT_EQ(archived, (Archive() / "EDITOR.001").string());
  EXPECT_EQ(Entries(Archive()), std::vector<std::string>{"EDITOR.001"});
  const auto part = RecordsOf(Archive() / "EDITOR.001");
  const auto current = RecordsOf(File());
  ASSERT_EQ(part.size(), 16383u);
  ASSERT_EQ(current.size(), 16384u);
  EXPECT_EQ(AllRecords(), uses);
  EXPECT_EQ(Mode(File()), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Mode(Archive() / "EDITOR.001"), Mode(File()));
  EXPECT_EQ(Mode(Archive()), Mode(DataDirectory()));
  // Nothing hidden is left beside either.
  EXPECT_EQ(Entries(DataDirectory()), (std::vector<std::string>{"ARCHIVE", "EDITOR.KXD"}));

  // The use in progress moves on in its record, wherever the move put it.
  ASSERT_TRUE(open.Checkpoint(At(900002))) << open.Problem();
  uses[uses.size() - 2] = UseRecord(At(900000), At(900002));
  EXPECT_EQ(AllRecords(), uses);
  platform::DriveC drive(DriveRoot);
  EXPECT_EQ(OpenUsageFile(drive, "EDITOR.KXD").RecordCount(), 16384);
}

// Recorders appending at once across the limit, and a report reading all the while: every
// reading sees each record once, and the records end up in the file and its archive once each.
TEST_F(RecorderArchiveTest, RecordersAndAReaderAtTheSameTimeSeeEachRecordOnce) {
  constexpr int kWriters = 4, kEach = 40;
  std::vector<UsageRecord> uses = FileAtTheLimit();
  uses.erase(uses.end() - kEach, uses.end());  // the writers take it across the limit
  AddRawDataFile("EDITOR.KXD", RecordBytes(uses));
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    const auto mine = Uses(kEach, 200000 + w * kEach);
    uses.insert(uses.end(), mine.begin(), mine.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
      for (const UsageRecord& r : mine) AppendDurableRecord(File(), r);
      ::_exit(0);
    }
    writers.push_back(pid);
  }
  const std::size_t first = uses.size() - kWriters * kEach;
  bool running = true;
  int readings = 0;
  while (running) {
    running = false;
    for (const pid_t pid : writers) running |= ::waitpid(pid, nullptr, WNOHANG) == 0;
    const ReportRun report =
        RunReport({"--drive", DriveRoot.string(), "--period", "all", "--format", "json"});
    const auto counted = nlohmann::json::parse(report.Out)["total"]["uses"].get<std::size_t>();
    EXPECT_GE(counted, first);
    EXPECT_LE(counted, uses.size());
    ++readings;
  }
  std::vector<UsageRecord> all = AllRecords();
  const auto order = [](const UsageRecord& a, const UsageRecord& b) {
    return StartKey(a) < StartKey(b);
  };
  std::sort(all.begin(), all.end(), order);
  std::sort(uses.begin(), uses.end(), order);
  EXPECT_EQ(all, uses);
  EXPECT_GT(readings, 1);
}

// A write that fails part way, here at a file size limit set once the file is there, leaves
// the file as it was, and a file made for the record is removed again.
TEST_F(RecorderArchiveTest, AWriteThatFailsPartWayLeavesNoHalfRecordAndNoEmptyFile) {
  const struct {
    std::string What;
    std::vector<UsageRecord> Before;  // nothing: no file
  } cases[] = {{"a file with records", Uses(2)}, {"no file yet", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    fs::remove_all(DataDirectory());
    fs::create_directories(DataDirectory());
    if (!c.Before.empty()) AddRawDataFile("EDITOR.KXD", RecordBytes(c.Before));
    const pid_t child = ::fork();
    if (child == 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
      const rlimit limit{c.Before.size() * 12 + 5, RLIM_INFINITY};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      try {
        AppendDurableRecord(File(), Uses(1, 50).front());
      } catch (const std::system_error& failed) {
        ::_exit(failed.code().value() == EFBIG ? 0 : 2);
      }
      ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    if (c.Before.empty()) {
      EXPECT_FALSE(fs::exists(File()));
    } else {
      EXPECT_EQ(RecordsOf(File()), c.Before);
      EXPECT_EQ(fs::file_size(File()), c.Before.size() * 12);
    }
  }
}

// The ARCHIVE directory is read once for the files of a report: a part that a file gets after
// another file's reading is still found, whether the listing was trusted (read well after the
// directory's last change: a stat shows the new part) or not (read again for each file).
TEST_F(RecorderArchiveTest, ASharedListingSeesAPartAddedBetweenTwoFilesReadings) {
  const auto partsOf = [&](ArchiveListing& listing, const std::string& name) {
    const fs::path file = DataDirectory() / name;
    struct stat info {};
    const int fd = ::open(file.c_str(), O_RDONLY);
    ::fstat(fd, &info);
    std::vector<std::string> parts;
    for (const fs::path& part : listing.PartsOf(file, info, fd))
      parts.push_back(part.filename().string());
    ::close(fd);
    return parts;
  };
  const auto addPart = [&](const std::string& name) {
    std::ofstream(Archive() / name, std::ios::binary) << RecordBytes(Uses(1));
  };
  const struct {
    std::string What;
    ArchiveListing::WallClock Now;
  } cases[] = {
      {"trusted", [] { return std::chrono::system_clock::now() + std::chrono::hours(1); }},
      {"read again", std::chrono::system_clock::now},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    fs::remove_all(DataDirectory());
    AddRawDataFile("EDITOR.KXD", RecordBytes(Uses(2)));
    AddRawDataFile("WRITER.KXD", RecordBytes(Uses(2)));
    fs::create_directories(Archive());
    addPart("EDITOR.001");
    addPart("EDITORS.001");
    fs::create_directory(Archive() / "EDITOR.002");              // not a file: no part
    fs::create_symlink("EDITOR.001", Archive() / "EDITOR.003");  // a link: as what it names
    // Its last change long ago, so that the new part's change time differs whatever the step
    // of the file system's clock.
    fs::last_write_time(Archive(), fs::file_time_type::clock::now() - std::chrono::hours(24));
    ArchiveListing listing(c.Now);
    EXPECT_EQ(partsOf(listing, "EDITOR.KXD"),
              (std::vector<std::string>{"EDITOR.001", "EDITOR.003"}));
    EXPECT_EQ(partsOf(listing, "WRITER.KXD"), std::vector<std::string>{});
    addPart("WRITER.001");
    EXPECT_EQ(partsOf(listing, "WRITER.KXD"), std::vector<std::string>{"WRITER.001"});
  }
}

}  // namespace
}  // namespace kx::testing
