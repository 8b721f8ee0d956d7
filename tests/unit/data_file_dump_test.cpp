// kronalyx-write --dump: a data file as the lines kronalyx-write takes, and back to the same
// bytes.
#include "usage/data_file_dump.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "dates/date_arith.h"
#include "support/program_test.h"
#include "unit/tool_process.h"
#include "usage/data_file_writer.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;

class DataFileDumpTest : public ProgramTest {
 protected:
  fs::path File() { return DataDirectory() / "EDITOR.KXD"; }
  // Returns the text and, when asked, the counts through result; callers that need only one of
  // them can ignore the other.
  std::string Dump(DumpResult* result = nullptr) {
    std::ostringstream out;
    const DumpResult r = DumpDataFile(File(), out);
    if (result) *result = r;
    return out.str();
  }
};

TEST_F(DataFileDumpTest, EveryRecordALineWriteTakesBackToTheSameBytes) {
  // A fixed seed gives the same 500 records in each run, so a failure can be repeated.
  std::mt19937 random(13);
  std::vector<UsageRecord> records;
  for (int i = 0; i < 500; ++i) {
    // 1583 is the first year that can be read. Three million days are about 8,200 years, so the
    // dates end near 9796 and still fit four digits.
    const DayNumber start = DayNumberOf(1, 1, 1583) + static_cast<DayNumber>(random() % 3'000'000);
    // The remainder 0, 1 or 2 less 1 puts the stop on the day before, the same day or the day
    // after. A stop before its start must survive the round trip too.
    const DayNumber stop = start + static_cast<DayNumber>(random() % 3) - 1;
    const std::string a = Julian2Date(start), b = Julian2Date(stop);
    auto clock = [&] {
      // Minute 754 of the day gives 754 / 600 = 1, 12 % 10 = 2, 34 / 10 = 3 and 754 % 10 = 4,
      // which is 12:34.
      const unsigned minute = random() % 1440;
      return std::string{char('0' + minute / 600), char('0' + minute / 60 % 10), ':',
                         char('0' + minute % 60 / 10), char('0' + minute % 10)};
    };
    records.push_back(Use(a + " " + clock(), b + " " + clock()));
  }
  AddDataFile("EDITOR.KXD", records);
  const std::string bytes = ReadAll(File());
  DumpResult result;
  std::istringstream lines(Dump(&result));
  EXPECT_EQ(result.Records, 500);
  EXPECT_EQ(result.NotWritable, 0);
  // Overwrites the file that was dumped, so its bytes had to be read beforehand. They match only
  // if the 500 records replace the old ones instead of following them.
  WriteDataFile(File(), ParseUsageLines(lines), false);
  EXPECT_EQ(ReadAll(File()), bytes);
}

TEST_F(DataFileDumpTest, RecordsNoLineCanGiveBecomeCommentsThatShowTheirBytes) {
  UsageRecord lateYear = Use("01-02-1997 09:00", "01-02-1997 10:30");
  lateYear.StopYear = 11997;
  // Lines cut these to 0500 and to 30: the reasons are of the record, not of its line.
  UsageRecord cutYear = lateYear;
  // Judged by its cut line, 0500 would be refused as a year before 1583, which is the wrong
  // reason. A minute of 130 cut to 30 would even pass as valid.
  cutYear.StopYear = 10500;
  UsageRecord lateMinute = Use("01-02-1997 09:00", "01-02-1997 10:30");
  lateMinute.StartMinute = 130;
  // Twelve zero bytes make one whole record with an impossible date; the thirteenth byte belongs
  // to no record and is counted apart.
  AddRawDataFile("EDITOR.KXD", std::string(12, '\0') + std::string(1, '\x07'));
  AddDataFile("OTHER.KXD",
              {Use("01-02-1997 09:00", "01-02-1997 10:30"), lateYear, cutYear, lateMinute});
  DumpResult result;
  EXPECT_EQ(Dump(&result),
            "# record 1 (00 00 00 00 00 00 00 00 00 00 00 00) has no line: 00-00-0 00:00: years "
            "before 1583 cannot be read\n"
            "# 1 byte after the last whole record (07)\n");
  EXPECT_EQ(result.NotWritable, 1);
  EXPECT_EQ(result.TrailingBytes, 1);
  // The dumped bytes show numbers low byte first: 11997 is 2EDD hex and appears as DD 2E, 10500 is
  // 2904 and appears as 04 29. The minute 130 is the single byte 82.
  std::ostringstream other;
  DumpDataFile(DataDirectory() / "OTHER.KXD", other);
  EXPECT_EQ(other.str(),
            "01-02-1997 09:00 01-02-1997 10:30\n"
            "# record 2 (CD 07 02 01 00 09 DD 2E 02 01 1E 0A) has no line: its year does not fit "
            "four digits\n"
            "# record 3 (CD 07 02 01 00 09 04 29 02 01 1E 0A) has no line: its year does not fit "
            "four digits\n"
            "# record 4 (CD 07 02 01 82 09 CD 07 02 01 1E 0A) has no line: 01-02-1997 09:130: the "
            "time must be 00:00 to 23:59\n");
}

TEST_F(DataFileDumpTest, ToolRoundTripsThroughAPipeAndReportsWhatItCannotWrite) {
  const std::string tool = ToolPath("kronalyx-write").string();
  // The first use crosses midnight and the year's end, the second stops five minutes before it
  // starts. Both are kept as they are, not corrected.
  AddDataFile("EDITOR.KXD", {Use("12-31-1996 23:50", "01-01-1997 00:20"),
                             Use("01-03-1997 10:00", "01-03-1997 09:55")});
  const ToolRun dump = RunProgram({tool, "--dump", File().string()}, "");
  // Stops the test here on failure, because the output is the input of the next run.
  ASSERT_EQ(ExitCode(dump.Status), 0) << dump.Err;
  EXPECT_EQ(dump.Out, "12-31-1996 23:50 01-01-1997 00:20\n01-03-1997 10:00 01-03-1997 09:55\n");
  const fs::path copy = DataDirectory() / "COPY.KXD";
  ASSERT_EQ(ExitCode(RunProgram({tool, copy.string()}, dump.Out).Status), 0);
  EXPECT_EQ(ReadAll(copy), ReadAll(File()));

  // Three bytes are too few for a record. Both records are still dumped, but the status becomes 1
  // because the lines no longer give back the whole file.
  AddRawDataFile("EDITOR.KXD", ReadAll(copy) + "xyz");
  const ToolRun partial = RunProgram({tool, "--dump=" + File().string()}, "");
  EXPECT_EQ(ExitCode(partial.Status), 1);
  EXPECT_NE(partial.Err.find("0 of 2 records and 3 trailing bytes have no line"), std::string::npos)
      << partial.Err;

  fs::create_directories(DataDirectory() / "FOLDER.KXD");
  // A missing file and a directory both fail with a message that names the path.
  for (const std::string name : {"NONE.KXD", "FOLDER.KXD"}) {
    const ToolRun unread = RunProgram({tool, "--dump", (DataDirectory() / name).string()}, "");
    EXPECT_EQ(ExitCode(unread.Status), 1);
    EXPECT_NE(unread.Err.find(name + ": "), std::string::npos) << unread.Err;
  }

  EXPECT_EQ(RunProgram({tool, "--version"}, "").Out,
            std::string("kronalyx-write ") + KRONALYX_VERSION + "\n");
  // Dumping and appending exclude each other; such a misuse of the options ends with 2, while
  // trouble with a file ends with 1.
  EXPECT_EQ(ExitCode(RunProgram({tool, "--dump", "--append", File().string()}, "").Status), 2);
}

}  // namespace
}  // namespace kx::testing
