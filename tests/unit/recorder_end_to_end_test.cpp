// What the recorder writes, the program lists, reads and counts.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "dates/date_arith.h"
#include "dialogs/app_state.h"
#include "platform/pc.h"
#include "reports/simple_total.h"
#include "support/program_test.h"
#include "support/record_bytes.h"
#include "unit/recorder_test_support.h"
#include "unit/report_command_run.h"
#include "usage/catalogue.h"
#include "usage/record_reader.h"

namespace kx::testing {
namespace {

std::string DateOf(int month, int day, int year) {
  return MDY2Date(static_cast<std::int16_t>(month), static_cast<std::int16_t>(day),
                  static_cast<std::int16_t>(year));
}

class RecorderEndToEndTest : public ProgramTest {};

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

}  // namespace
}  // namespace kx::testing
