// The demo drive that `make run` starts the program on.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "dates/date_arith.h"
#include "dialogs/app_state.h"
#include "dialogs/program_dates.h"
#include "platform/pc.h"
#include "support/program_test.h"
#include "tool_process.h"
#include "usage/catalogue.h"
#include "usage/usage_record.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;

// Built from a path fixed at compile time, so the test finds the script from any working
// directory.
const fs::path kScript = fs::path(KRONALYX_SOURCE_DIR) / "scripts" / "make-demo-drive.sh";

// Uses local time in the MM-DD-YYYY form that Date2Julian reads.
std::string LocalToday() {
  const std::time_t now = std::time(nullptr);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", std::localtime(&now));
  return text;
}

class DemoDriveTest : public ProgramTest {
 protected:
  // Starts the script through bash, so it needs no execute permission. The result is returned
  // unjudged because one caller expects a refusal.
  ToolRun MakeDrive(const fs::path& drive) {
    return RunProgram({"bash", kScript.string(), ToolPath("").string(), drive.string()}, "");
  }
};

TEST_F(DemoDriveTest, SampleUsesLieInTheDefaultPeriod) {
  ASSERT_TRUE(fs::exists(ToolPath("kronalyx-write"))) << "the writer tool is not built";
  const fs::path drive = DriveRoot / "demo";
  const ToolRun run = MakeDrive(drive);
  ASSERT_EQ(ExitCode(run.Status), 0) << run.Err;

  // A second machine whose drive is the freshly made directory. UsePc makes it the current one, so
  // the scan below finds the demo files and not those of the fixture.
  platform::ScriptedMachine demo(drive);
  UsePc(demo);
  ScanDataFiles(App(), Pc().Drive);
  ASSERT_GE(App().FileCount, 2);
  const DayNumber today = Date2Julian(LocalToday());
  // Both the file list and the record numbers count from 1.
  for (int i = 1; i <= App().FileCount; ++i) {
    const int handle = demo.Drive.OpenRecordFile(std::string(kDataDirectory) + App().FileList[i]);
    // Whole records only: the division drops any remainder.
    const auto records = demo.Drive.FileLength(handle) / kUsageRecordBytes;
    EXPECT_GT(records, 0) << App().FileList[i];
    for (int n = 1; n <= records; ++n) {
      const std::string bytes = demo.Drive.ReadRecord(handle, n, kUsageRecordBytes);
      UsageRecordBytes raw{};
      std::copy(bytes.begin(), bytes.end(), raw.begin());
      const UsageRecord r = DecodeUsageRecord(raw);
      const DayNumber start = Date2Julian(MDY2Date(r.StartMonth, r.StartDay, r.StartYear));
      const DayNumber stop = Date2Julian(MDY2Date(r.StopMonth, r.StopDay, r.StopYear));
      // The default period runs from 30 days ago to today, both included, so each sample use must
      // start and stop within it to show up in a report.
      EXPECT_GE(start, today - 30) << App().FileList[i] << " record " << n;
      EXPECT_LE(stop, today) << App().FileList[i] << " record " << n;
      EXPECT_LE(start, stop);
    }
    demo.Drive.Close(handle);
  }
  // Puts the fixture's machine back in use before the local one is destroyed.
  UsePc(Machine);
}

TEST_F(DemoDriveTest, RefusesToWipeADirectoryItDidNotMake) {
  const fs::path drive = DriveRoot / "mine";
  fs::create_directories(drive);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // script runs.
  std::ofstream(drive / "precious.txt") << "keep";
  const ToolRun run = MakeDrive(drive);
  EXPECT_NE(ExitCode(run.Status), 0);
  EXPECT_TRUE(fs::exists(drive / "precious.txt"));
  // A drive it made is made afresh.
  const fs::path demo = DriveRoot / "demo";
  ASSERT_EQ(ExitCode(MakeDrive(demo).Status), 0);
  // A leftover from an earlier run: the second run must both accept the directory and clear it, or
  // old data files would mix with the new samples.
  std::ofstream(demo / "KRONALYX" / "STALE.KXD") << "";
  ASSERT_EQ(ExitCode(MakeDrive(demo).Status), 0);
  EXPECT_FALSE(fs::exists(demo / "KRONALYX" / "STALE.KXD"));
}

}  // namespace
}  // namespace kx::testing
