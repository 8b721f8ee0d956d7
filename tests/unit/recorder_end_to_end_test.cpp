// What the recorder writes, the program lists, reads and counts.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "dates/date_arith.h"
#include "dialogs/app_state.h"
#include "dialogs/program_dates.h"
#include "platform/drive_c.h"
#include "platform/pc.h"
#include "reports/simple_total.h"
#include "support/program_test.h"
#include "support/record_bytes.h"
#include "unit/recorder_test_support.h"
#include "unit/report_command_run.h"
#include "usage/catalogue.h"
#include "usage/record_archive.h"
#include "usage/record_reader.h"

namespace kx::testing {
namespace {

std::string DateOf(int month, int day, int year) {
  return MDY2Date(static_cast<std::int16_t>(month), static_cast<std::int16_t>(day),
                  static_cast<std::int16_t>(year));
}

namespace fs = std::filesystem;

// The minutes of one record, as the reports count them.
std::int64_t MinutesOf(const UsageRecord& r) {
  const std::int64_t minutes = (r.StopHour - r.StartHour) * 60 + r.StopMinute - r.StartMinute;
  return minutes < 0 ? minutes + 24 * 60 : minutes;
}

// Uses of an hour each, eight a day from 01-01-2000 on, every one different.
std::vector<UsageRecord> HourUses(int count) {
  std::vector<UsageRecord> uses;
  const DayNumber first = DayNumberOf(1, 1, 2000);
  for (int i = 0; i < count; ++i) {
    const std::string day = Julian2Date(first + i / 8) + " ";
    const int hour = i % 8 * 3;
    const auto at = [&](int h) { return day + (h < 10 ? "0" : "") + std::to_string(h) + ":00"; };
    uses.push_back(Use(at(hour), at(hour + 1)));
  }
  return uses;
}

// The bytes of the archive's parts that count, oldest first, then the data file's.
std::string HeldBytes(const fs::path& file) {
  struct stat info {};
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ::fstat(fd, &info);
  std::string bytes;
  for (const fs::path& part : ArchivedParts(file, info, fd)) bytes += ReadAll(part);
  ::close(fd);
  return bytes + ReadAll(file);
}

// The names in a directory, a hidden file's random end as "*" and the inode that a part still
// being moved is named after as "<inode>".
std::vector<std::string> Entries(const fs::path& directory, ino_t inode = 0) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    std::string name = entry.path().filename().string();
    const std::string from = "." + std::to_string(inode);
    if (name.front() == '.')
      name = name.substr(0, name.rfind('.') + 1) + "*";
    else if (name.size() > from.size() && name.ends_with(from))
      name = name.substr(0, name.size() - from.size()) + ".<inode>";
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class RecorderEndToEndTest : public ProgramTest {
 protected:
  using Figures = std::pair<std::int64_t, std::int64_t>;  // uses, minutes
  // What kronalyx-report counts over all time, archive included.
  Figures Reported() {
    const ReportRun run =
        RunReport({"--drive", DriveRoot.string(), "--period", "all", "--format", "json"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    const auto total = nlohmann::json::parse(run.Out)["total"];
    return {total["uses"].get<std::int64_t>(), total["minutes"].get<std::int64_t>()};
  }
  // F7 over 2000 to the day the file's last use stopped: its minutes.
  std::int64_t TotalShown() {
    const UsageRecord last = RecordsOf(DataDirectory() / "EDITOR.KXD").back();
    std::int64_t minutes = -1;
    EXPECT_TRUE(Run([&] {
      ScanDataFiles(App(), Pc().Drive);
      ASSERT_EQ(App().FileCount, 1);
      const SimpleTotalResult total = SimpleTotal(
          {"EDITOR.KXD", "01-01-2000", DateOf(last.StopMonth, last.StopDay, last.StopYear)});
      EXPECT_EQ(total.Completed, -1);
      minutes = std::stoll(total.HoursText) * 60 + std::stoll(total.MinutesText);
    }));
    return minutes;
  }
};

TEST_F(RecorderEndToEndTest, RecordedUsesAreListedAndCounted) {
  const std::map<std::string, std::string> env{{"KRONALYX_DRIVE_C", DriveRoot.string()}};
  const std::string recorder = ToolPath("kronalyx-record").string();
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(
        ExitCode(RunProgram({recorder, "--name", "editor", "--", "sleep", "0"}, "", env).Status),
        0);
  const auto recorded = RecordsOf(DataDirectory() / "EDITOR.KXD");
  ASSERT_EQ(recorded.size(), 2u);
  const UsageRecord& first = recorded.front();
  const std::string today = DateOf(first.StartMonth, first.StartDay, first.StartYear);
  // A known 90 minutes added by hand to the same file, so the total shows the sum.
  const ToolRun written = RunProgram(
      {ToolPath("kronalyx-write").string(), "--append", (DataDirectory() / "EDITOR.KXD").string()},
      today + " 10:00 " + today + " 11:30\n");
  ASSERT_EQ(ExitCode(written.Status), 0) << written.Err;
  AddDataFile("OTHER.KXD", {});

  ASSERT_TRUE(Run([&] {
    ScanDataFiles(App(), Pc().Drive);
    ASSERT_EQ(App().FileCount, 2);
    EXPECT_EQ(App().FileList[1], "EDITOR.KXD");
    App().SelectedFile = "EDITOR.KXD";
    const UsageRecord& last = recorded.back();
    App().StartDate = today;
    App().EndDate = DateOf(last.StopMonth, last.StopDay, last.StopYear);

    UsageFile file = OpenUsageFile(Pc().Drive, App().SelectedFile);
    ASSERT_EQ(file.RecordCount(), 3);
    const DayNumber firstDay = Date2Julian(App().StartDate);
    const DayNumber lastDay = Date2Julian(App().EndDate);
    std::int32_t expected = 0;
    int n = 0;
    const RecordTally tally =
        VisitCountedRecords(file, {firstDay, lastDay}, [&](const CountedRecord& counted) {
          ++n;
          EXPECT_GE(counted.Minutes, n == 3 ? 90 : 0);
          expected += counted.Minutes;
        });
    ASSERT_EQ(tally.Counted, 3) << "records not counted";
    file.Close();
    const SimpleTotalResult total = SimpleTotal(ChosenReport(App()));
    EXPECT_EQ(total.Completed, -1);
    EXPECT_EQ(total.HoursText, std::to_string(expected / 60));
    EXPECT_EQ(total.MinutesText, std::to_string(expected % 60));

    App().EndDate = Julian2Date(firstDay - 1);
    App().StartDate = Julian2Date(firstDay - 30);
    const SimpleTotalResult before = SimpleTotal(ChosenReport(App()));
    EXPECT_EQ(before.HoursText, "0");
    EXPECT_EQ(before.MinutesText, "0");
  }));
}

// At the limit the recorder moves the older records to the archive: Kronalyx lists the file
// alone and reads it, kronalyx-report counts every minute, the archived ones too.
TEST_F(RecorderEndToEndTest, AUseAtTheLimitKeepsTheFileReadableAndEveryMinuteCounted) {
  const UsageRecord hour = Use("06-01-2000 10:00", "06-01-2000 11:00");
  AddRawDataFile("EDITOR.KXD", RecordBytes(std::vector<UsageRecord>(32766, hour)));
  const ToolRun recorded =
      RunProgram({ToolPath("kronalyx-record").string(), "--name", "editor", "--", "sleep", "0"}, "",
                 {{"KRONALYX_DRIVE_C", DriveRoot.string()}});
  ASSERT_EQ(ExitCode(recorded.Status), 0) << recorded.Err;
  const std::string part = (DataDirectory() / "ARCHIVE" / "EDITOR.001").string();
  EXPECT_EQ(recorded.Err, "kronalyx-record: the older records of " +
                              (DataDirectory() / "EDITOR.KXD").string() + " were moved to " + part +
                              ", where kronalyx-report still counts them\n");

  const UsageRecord now = RecordsOf(DataDirectory() / "EDITOR.KXD").back();
  const std::string today = DateOf(now.StopMonth, now.StopDay, now.StopYear);
  const std::int64_t last = (now.StopHour - now.StartHour) * 60 + now.StopMinute - now.StartMinute;
  ASSERT_TRUE(Run([&] {
    ScanDataFiles(App(), Pc().Drive);
    ASSERT_EQ(App().FileCount, 1);
    const SimpleTotalResult total = SimpleTotal({"EDITOR.KXD", "01-01-2000", today});
    EXPECT_EQ(total.Completed, -1);
    EXPECT_EQ(std::stoll(total.HoursText) * 60 + std::stoll(total.MinutesText), 16383 * 60 + last);
  }));
  const auto minutes = [&](std::vector<std::string> more) {
    std::vector<std::string> args = {"--drive", DriveRoot.string(), "--period",
                                     "all",     "--format",         "json"};
    args.insert(args.end(), more.begin(), more.end());
    const ReportRun run = RunReport(args);
    EXPECT_EQ(run.Status, 0) << run.Err;
    return nlohmann::json::parse(run.Out)["total"]["minutes"].get<std::int64_t>();
  };
  EXPECT_EQ(minutes({}), 32766 * 60 + last);
  EXPECT_EQ(minutes({"--no-archive"}), 16383 * 60 + last);
  // The all-time counters count the archived uses too.
  const ReportRun metrics = RunReport({"--drive", DriveRoot.string(), "--format", "openmetrics"});
  EXPECT_NE(metrics.Out.find("kronalyx_program_uses_total{"), std::string::npos) << metrics.Out;
  EXPECT_NE(metrics.Out.find("} 32767\n"), std::string::npos) << metrics.Out;
}

// The real recorder killed at each step of a move, by strace on entering the system call that
// takes it there: the data file and its archive hold every record once, the file stays
// readable, and the next use ends the move.
TEST_F(RecorderEndToEndTest, ARecorderKilledAtAnyStepOfAMoveLosesAndDoublesNothing) {
  constexpr int kHeld = 32766, kKept = 16383;
  const struct {
    std::string Point;
    std::string Call;  // the recorder dies on entering this call ...
    int When;          // ... the when-th time it makes it
    bool Replaced;     // the data file is the one of the newer records
    std::vector<std::string> Archive;
  } cases[] = {
      {"the part written, not yet on the disk", "fsync", 1, false, {".EDITOR.001.*"}},
      {"the part on the disk, not yet named", "rename", 1, false, {".EDITOR.001.*"}},
      {"the part named as being moved", "fsync", 2, false, {"EDITOR.001.<inode>"}},
      {"the newer records written", "rename", 2, false, {".EDITOR.KXD.*", "EDITOR.001.<inode>"}},
      {"the data file replaced", "fsync", 4, true, {"EDITOR.001.<inode>"}},
      {"the data file replaced, the part not yet named", "rename", 3, true, {"EDITOR.001.<inode>"}},
      {"the part named", "fsync", 5, true, {"EDITOR.001"}},
  };
  const std::string bytes = RecordBytes(HourUses(kHeld));
  const fs::path file = DataDirectory() / "EDITOR.KXD";
  const fs::path archive = DataDirectory() / "ARCHIVE";
  const std::map<std::string, std::string> env{{"KRONALYX_DRIVE_C", DriveRoot.string()}};
  const std::vector<std::string> recorder = {
      ToolPath("kronalyx-record").string(), "--name", "editor", "--", "sleep", "0"};
  platform::DriveC drive(DriveRoot);
  std::int64_t last = 0;  // the minutes of the use after the kill
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Point);
    fs::remove_all(DataDirectory());
    AddRawDataFile("EDITOR.KXD", bytes);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    const std::string inject = c.Call + ":signal=SIGKILL:when=" + std::to_string(c.When);
    std::vector<std::string> traced = {"strace", "-qq", "--output=/dev/null", "--trace=" + c.Call,
                                       "--inject=" + inject};
    traced.insert(traced.end(), recorder.begin(), recorder.end());
    const ToolRun killed = RunProgram(traced, "", env);
    // strace ends itself by the signal that ended the recorder
    ASSERT_TRUE(WIFSIGNALED(killed.Status) && WTERMSIG(killed.Status) == SIGKILL)
        << killed.Status << " " << killed.Err;
    EXPECT_EQ(Entries(archive, before.st_ino), c.Archive);
    EXPECT_EQ(Entries(DataDirectory()), (std::vector<std::string>{"ARCHIVE", "EDITOR.KXD"}));
    // Compared whole, but not printed: the records held, and how many.
    const auto holdsOnce = [&](const std::string& expected) {
      const std::string held = HeldBytes(file);
      EXPECT_TRUE(held == expected) << held.size() / kUsageRecordBytes << " records held";
    };
    holdsOnce(bytes);
    EXPECT_EQ(OpenUsageFile(drive, "EDITOR.KXD").RecordCount(), c.Replaced ? kKept : kHeld);
    EXPECT_EQ(Reported(), (Figures{kHeld, kHeld * 60}));

    const ToolRun next = RunProgram(recorder, "", env);
    ASSERT_EQ(ExitCode(next.Status), 0) << next.Err;
    EXPECT_EQ(Entries(archive), std::vector<std::string>{"EDITOR.001"});
    EXPECT_EQ(Entries(DataDirectory()), (std::vector<std::string>{"ARCHIVE", "EDITOR.KXD"}));
    const std::string now = ReadAll(file).substr(kKept * kUsageRecordBytes);
    ASSERT_EQ(now.size(), static_cast<std::size_t>(kUsageRecordBytes));
    holdsOnce(bytes + now);
    last = MinutesOf(RecordsOf(file).back());
    EXPECT_EQ(Reported(), (Figures{kHeld + 1, kHeld * 60 + last}));
  }
  // F7 on what the last case left: the newer records and the use after the kill.
  EXPECT_EQ(TotalShown(), kKept * 60 + last);
}

}  // namespace
}  // namespace kx::testing
