// What kronalyx-report says of data it cannot count as it is: one line per file on standard
// error, the report of everything else, and the exit status.
#include <gtest/gtest.h>

#include "platform/drive_c.h"
#include "support/program_test.h"
#include "support/record_bytes.h"
#include "unit/report_command_run.h"
#include "usage_report/file_reports.h"

namespace kx::testing {
namespace {

class ReportBadDataTest : public ProgramTest {};

TEST_F(ReportBadDataTest, EachCaseHasItsLineAndItsStatusAndTheReportGoesOn) {
  const UsageRecord good = Use("12-02-1996 09:00", "12-02-1996 10:00");
  UsageRecord folded = Use("02-30-1996 09:00", "02-30-1996 10:00");  // read as 03-01-1996
  UsageRecord lateClock = Use("12-02-1996 09:00", "12-02-1996 09:00");
  lateClock.StopHour = 25;  // read as 01:00 the next day
  const UsageRecord longest = Use("01-01-1583 00:00", "12-31-9999 00:00");
  const struct {
    std::string Name, Bytes, Line;
    int Status;
    std::string Counted = "";  // a row of the file's own
    std::vector<std::string> Count = {};
  } cases[] = {
      {"OLD.KXD", RecordBytes({good, UsageRecord{}, UsageRecord{}}),
       "OLD.KXD: 2 records of 3 left out (a year before 1583)", 1},
      {"FOLDED.KXD", RecordBytes({good, folded, lateClock}),
       "FOLDED.KXD: 2 records of 3 with no real date or time, read as the reports read them", 0},
      // A torn tail alone: the whole records before it count.
      {"TORN.KXD", RecordBytes({good, good}) + std::string(5, '\x07'),
       "TORN.KXD: 5 bytes after the last whole record left out (not a whole record)", 1,
       "TORN.KXD,120,2,"},
      {"SHORT.KXD", RecordBytes({good}) + std::string(13, '\0'),
       "SHORT.KXD: 1 record of 2 left out (a year before 1583); 1 byte after the last whole "
       "record left out (not a whole record)",
       1},
      // As a fall back of the clock once wrote it: no time of use can be told from it.
      {"BACKWARD.KXD", RecordBytes({good, Use("10-27-1996 01:56", "10-27-1996 01:02")}),
       "BACKWARD.KXD: 1 record of 2 left out (stops before it starts)", 1},
      // Too long for Kronalyx, not for the command: it counts every use of it.
      {"HUGE.KXD", RecordBytes(std::vector<UsageRecord>(32767, good)),
       "HUGE.KXD: has 32767 records, more than the 32,766 Kronalyx reads; counted here all the "
       "same",
       1, "HUGE.KXD,1966020,32767,"},
      {"LONGEST.KXD",
       RecordBytes({good, longest}),
       "LONGEST.KXD: its time does not fit the reports' 32-bit sum (error 6); the file is left "
       "out",
       1,
       "",
       {"--count", "whole"}},  // the reports' sum holds under their own rule only
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove_all(DataDirectory());
    AddDataFile("GOOD.KXD", {good});
    AddRawDataFile(c.Name, c.Bytes);
    std::vector<std::string> args{"--drive", DriveRoot.string(), "--period",
                                  "all",     "--format",         "csv"};
    args.insert(args.end(), c.Count.begin(), c.Count.end());
    const ReportRun run = RunReport(args);
    EXPECT_EQ(run.Err, "kronalyx-report: " + (DataDirectory() / c.Line).string() + "\n");
    EXPECT_EQ(run.Status, c.Status);
    EXPECT_NE(run.Out.find("GOOD.KXD,60,1,"), std::string::npos) << run.Out;
    if (!c.Counted.empty()) {
      EXPECT_NE(run.Out.find(c.Counted), std::string::npos) << run.Out;
    }
    // The use list, written as it is read, tells the same and lists nothing of a file it
    // leaves out.
    args.push_back("--uses");
    const ReportRun listed = RunReport(args);
    EXPECT_EQ(listed.Err, run.Err);
    EXPECT_EQ(listed.Status, run.Status);
    EXPECT_EQ(listed.Out.find(c.Name + ",") == std::string::npos,
              c.Line.find("the file is left out") != std::string::npos);
  }
}

TEST_F(ReportBadDataTest, FoldedRecordsCountAsTheReportsCountThem) {
  UsageRecord folded = Use("02-30-1997 09:00", "02-30-1997 10:00");  // 03-02-1997
  folded.StopHour = 24;                                              // 00:00 on 03-03-1997
  AddDataFile("FOLDED.KXD", {folded});
  const ReportRun run = RunReport({"--drive", DriveRoot.string(), "--from", "03-02-1997", "--to",
                                   "03-02-1997", "--uses", "--format", "csv"});
  EXPECT_EQ(run.Out,
            "program,start,stop,minutes,counting\r\n"
            "FOLDED.KXD,1997-03-02T09:00,1997-03-03T00:00,900,within-period\r\n");
  EXPECT_EQ(run.Status, 0);

  // Month 99 of 9999 folds into the year 10007, which keeps all its digits.
  UsageRecord far = Use("01-01-9999 10:00", "01-01-9999 11:00");
  far.StartMonth = far.StopMonth = 99;
  AddDataFile("FOLDED.KXD", {far});
  for (const std::string by : {"day", "week", "month"}) {
    const ReportRun rows = RunReport(
        {"--drive", DriveRoot.string(), "--period", "all", "--by", by, "--format", "csv"});
    EXPECT_EQ(rows.Out.substr(rows.Out.find('\n') + 1),
              (by == "day"    ? "10007-03-17"
               : by == "week" ? "10007-03-11"
                              : "10007-03") +
                  std::string(",60,60,within-period\r\n"));
  }
}

TEST_F(ReportBadDataTest, AFileThatCannotBeOpenedIsLeftOutWithItsReason) {
  std::filesystem::create_directories(DataDirectory() / "LOCKED.KXD");
  platform::DriveC drive(DriveRoot);
  const auto scan = [](platform::DriveC& d, std::string_view name,
                       usage_report::FileProblems& problems) {
    usage_report::ScanCountedRecords(
        d, name, {0, 1 << 30}, [](const CountedRecord&) {}, problems);
  };
  std::vector<usage_report::FileReport> reports;
  EXPECT_FALSE(usage_report::ScanReported({&drive, "LOCKED.KXD"}, scan, reports));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(usage_report::ProblemLine(reports[0]),
            (DataDirectory() / "LOCKED.KXD").string() +
                ": cannot be read: permission denied (error 70); the file is left out");
  EXPECT_TRUE(usage_report::LeftSomethingOut(reports));
}

}  // namespace
}  // namespace kx::testing
