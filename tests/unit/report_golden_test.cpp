// kronalyx-report's reports of a small fixed drive, as a person and a script read them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/program_test.h"
#include "unit/report_command_run.h"
#include "unit/shell_screen.h"
#include "usage/data_file_writer.h"

namespace kx::testing {
namespace {

// One fixed drive serves the tests, so the same figures come back in text, CSV and JSON: 7:20 in
// the text is 440 minutes in the other two. A change to the constructor's uses changes the
// expected output of nearly every test here.
class ReportGoldenTest : public ProgramTest {
 protected:
  // Within December EDITOR has 185 + 30 + 90 + 60 = 365 minutes and MAIL 45 + 30 = 75, together
  // 440. Counted whole, the uses that cross an end of the period drop out, which leaves 305 and
  // 45, together 350. EDITOR's earliest use is stored last, so a report that relied on the order
  // of the records would show it.
  ReportGoldenTest() {
    AddDataFile("EDITOR.KXD", {Use("12-02-1996 09:00", "12-02-1996 12:05"),
                               Use("12-02-1996 23:50", "12-03-1996 00:20"),
                               Use("12-10-1996 14:00", "12-10-1996 15:30"),
                               // starts before the period: only its hour within it counts
                               Use("11-30-1996 23:00", "12-01-1996 01:00")});
    AddDataFile("MAIL.KXD", {Use("12-03-1996 08:00", "12-03-1996 08:45"),
                             // stops after the period, in the next year
                             Use("12-31-1996 23:30", "01-01-1997 00:30")});
  }
  // For runs that must succeed without a word on the error stream. The two dates are written in
  // different forms on purpose of coverage: month first and year first are both accepted in one
  // command. A test that needs another period calls RunReport itself, since these ends are added
  // to whatever args hold.
  ReportRun Report(std::vector<std::string> args) {
    args.insert(args.end(),
                {"--drive", DriveRoot.string(), "--from", "12-01-1996", "--to", "1996-12-31"});
    ReportRun run = RunReport(args);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(run.Status, 0);
    return run;
  }
};

// A use that crosses an end of the period counts for its time within it; first and last use
// are its real start and stop.
TEST_F(ReportGoldenTest, OverviewCountsTheTimeWithinThePeriodLargestFirst) {
  // The total's first use comes from EDITOR and its last from MAIL: each is taken over all
  // programs, not from the largest one.
  EXPECT_EQ(Report({}).Out, Golden(R"(
Usage from 12-01-1996 to 12-31-1996
Counting: the time of each use within the period.

Program          Total    Uses  First use         Last use
EDITOR.KXD        6:05       4  11-30-1996 23:00  12-10-1996 15:30
MAIL.KXD          1:15       2  12-03-1996 08:00  01-01-1997 00:30
Total             7:20       6  11-30-1996 23:00  01-01-1997 00:30
)"));
}

TEST_F(ReportGoldenTest, OverviewCountsWholeUsesAsKronalyxDoes) {
  // The use from 11-30 and the one into 01-01 are left out entirely, so the total falls from 7:20
  // by 1:00 and 0:30 to 5:50, and the first and last use move inwards with them.
  EXPECT_EQ(Report({"--count", "whole"}).Out, Golden(R"(
Usage from 12-01-1996 to 12-31-1996
Counting: uses that start and stop within the period, whole, as in Kronalyx.

Program          Total    Uses  First use         Last use
EDITOR.KXD        5:05       3  12-02-1996 09:00  12-10-1996 15:30
MAIL.KXD          0:45       1  12-03-1996 08:00  12-03-1996 08:45
Total             5:50       4  12-02-1996 09:00  12-10-1996 15:30
)"));
}

TEST_F(ReportGoldenTest, PerDaySplitsAtMidnightAndAtThePeriodsEdges) {
  // The use from 23:50 to 00:20 gives 10 minutes to 12-02, making 3:05 into 3:15, and 20 to 12-03.
  // Days without any use get no row.
  EXPECT_EQ(Report({"--by", "day"}).Out, Golden(R"(
Usage per day from 12-01-1996 to 12-31-1996
Counting: uses split at midnight; each day gets its time within the period.

Day         EDITOR.KXD  MAIL.KXD     Total
12-01-1996        1:00      0:00      1:00
12-02-1996        3:15      0:00      3:15
12-03-1996        0:20      0:45      1:05
12-10-1996        1:30      0:00      1:30
12-31-1996        0:00      0:30      0:30
Total             6:05      1:15      7:20
)"));
}

TEST_F(ReportGoldenTest, ColumnsThatDoNotFitEightyComeInBlocks) {
  for (const char* name : {"BROWSER1.KXD", "COMPILER.KXD", "TERMINAL.KXD", "SPREADSH.KXD"})
    AddDataFile(name, {Use("12-02-1996 09:00", "12-02-1996 10:00")});
  // The first block is 74 characters wide; TERMINAL.KXD with its gap would take it to 88. The
  // second block repeats the month column so that its rows can be read alone, and the total over
  // all programs comes once, at the end: 7:20 and four hours make 11:20.
  EXPECT_EQ(Report({"--by", "month"}).Out, Golden(R"(
Usage per month from 12-01-1996 to 12-31-1996
Counting: uses split at midnight; each day gets its time within the period.

Month       BROWSER1.KXD  COMPILER.KXD  EDITOR.KXD  MAIL.KXD  SPREADSH.KXD
12-1996             1:00          1:00        6:05      1:15          1:00
Total               1:00          1:00        6:05      1:15          1:00

Month       TERMINAL.KXD     Total
12-1996             1:00     11:20
Total               1:00     11:20
)"));
}

TEST_F(ReportGoldenTest, UsesInTimeOrderWithTheYear) {
  // Sorted by start over both programs, so EDITOR's last stored record comes first. Its Time is
  // 1:00 although start and stop lie two hours apart: just the hour after midnight is in the
  // period.
  EXPECT_EQ(Report({"--uses"}).Out, Golden(R"(
Uses from 12-01-1996 to 12-31-1996
Counting: the time of each use within the period.

Program       Start             Stop                  Time
EDITOR.KXD    11-30-1996 23:00  12-01-1996 01:00      1:00
EDITOR.KXD    12-02-1996 09:00  12-02-1996 12:05      3:05
EDITOR.KXD    12-02-1996 23:50  12-03-1996 00:20      0:30
MAIL.KXD      12-03-1996 08:00  12-03-1996 08:45      0:45
EDITOR.KXD    12-10-1996 14:00  12-10-1996 15:30      1:30
MAIL.KXD      12-31-1996 23:30  01-01-1997 00:30      0:30
Total: 6 uses                                         7:20
)"));
  // The first and last rows above are the ones that cross an end, and they are the two that go.
  EXPECT_EQ(Report({"--uses", "--count", "whole"}).Out, Golden(R"(
Uses from 12-01-1996 to 12-31-1996
Counting: uses that start and stop within the period, whole, as in Kronalyx.

Program       Start             Stop                  Time
EDITOR.KXD    12-02-1996 09:00  12-02-1996 12:05      3:05
EDITOR.KXD    12-02-1996 23:50  12-03-1996 00:20      0:30
MAIL.KXD      12-03-1996 08:00  12-03-1996 08:45      0:45
EDITOR.KXD    12-10-1996 14:00  12-10-1996 15:30      1:30
Total: 4 uses                                         5:50
)"));
}

TEST_F(ReportGoldenTest, CsvHasAHeaderRowAndCrLfLineEnds) {
  // Spelled out with \r\n, since the line ends are part of what is tested. The counting rule
  // stands in each row, so a row keeps its meaning when taken out of the file.
  EXPECT_EQ(Report({"--format", "csv"}).Out,
            "program,minutes,uses,first_use,last_use,counting\r\n"
            "EDITOR.KXD,365,4,1996-11-30T23:00,1996-12-10T15:30,within-period\r\n"
            "MAIL.KXD,75,2,1996-12-03T08:00,1997-01-01T00:30,within-period\r\n");
  // Weeks are named by their Sunday; 12-01-1996 was one. The first holds 60 + 185 + 30 = 275
  // minutes of EDITOR. The weeks of 12-15 and 12-22 have no uses and so no rows. Options are also
  // taken in the form with an equals sign.
  EXPECT_EQ(Report({"--format=csv", "--by=week"}).Out,
            "week,EDITOR.KXD,MAIL.KXD,total,counting\r\n"
            "1996-12-01,275,45,320,within-period\r\n"
            "1996-12-08,90,0,90,within-period\r\n"
            "1996-12-29,0,30,30,within-period\r\n");
  // Whole uses only: the hour before the period and the half hour after it take their uses out.
  EXPECT_EQ(Report({"--format=csv", "--by=week", "--count=whole"}).Out,
            "week,EDITOR.KXD,MAIL.KXD,total,counting\r\n"
            "1996-12-01,215,45,260,whole-uses\r\n"
            "1996-12-08,90,0,90,whole-uses\r\n");
}

TEST_F(ReportGoldenTest, JsonOverviewIsOneDocument) {
  // Compared as text, which also fixes the order of the keys and the indentation; a parser would
  // not notice a change in either.
  EXPECT_EQ(Report({"--format", "json", "--count", "whole"}).Out, Golden(R"(
{
  "report": "overview",
  "period": {
    "from": "1996-12-01",
    "to": "1996-12-31"
  },
  "counting": "whole-uses",
  "programs": [
    {
      "program": "EDITOR.KXD",
      "minutes": 305,
      "uses": 3,
      "first_use": "1996-12-02T09:00",
      "last_use": "1996-12-10T15:30"
    },
    {
      "program": "MAIL.KXD",
      "minutes": 45,
      "uses": 1,
      "first_use": "1996-12-03T08:00",
      "last_use": "1996-12-03T08:45"
    }
  ],
  "total": {
    "minutes": 350,
    "uses": 4,
    "first_use": "1996-12-02T09:00",
    "last_use": "1996-12-10T15:30"
  }
}
)"));
}

// The split rows and the uses, read back by a JSON parser: the figures a script takes.
TEST_F(ReportGoldenTest, JsonRowsAndUsesReadBackByAParser) {
  const auto days = nlohmann::json::parse(Report({"--by", "day", "--format", "json"}).Out);
  EXPECT_EQ(days["report"], "day");
  EXPECT_EQ(days["counting"], "within-period");
  // An assertion that stops the test: indexing a const JSON array past its end is undefined
  // behaviour, so the size must hold before the rows are read.
  ASSERT_EQ(days["rows"].size(), 5u);
  EXPECT_EQ(days["rows"][0]["day"], "1996-12-01");
  EXPECT_EQ(days["rows"][2]["minutes"]["MAIL.KXD"], 45);
  long long sum = 0;
  for (const auto& row : days["rows"]) sum += row["total"].get<long long>();
  // 60 + 195 + 65 + 90 + 30: the rows add up to the total, so splitting at midnight neither loses
  // nor doubles a minute.
  EXPECT_EQ(sum, 440);
  EXPECT_EQ(days["total"]["total"], 440);
  EXPECT_EQ(days["total"]["minutes"]["EDITOR.KXD"], 365);

  const auto months = nlohmann::json::parse(Report({"--by", "month", "--format", "json"}).Out);
  ASSERT_EQ(months["rows"].size(), 1u);
  // The key in a row is named after the unit asked for, and a month has no day in its value.
  EXPECT_EQ(months["rows"][0]["month"], "1996-12");

  // A use that crosses the end: its real start and stop, and its minutes within the period.
  const auto uses = nlohmann::json::parse(Report({"--uses", "--format", "json"}).Out);
  EXPECT_EQ(uses["counting"], "within-period");
  ASSERT_EQ(uses["uses"].size(), 6u);
  // The whole object is compared, so an added or missing field fails too.
  EXPECT_EQ(uses["uses"][5], (nlohmann::json{{"program", "MAIL.KXD"},
                                             {"start", "1996-12-31T23:30"},
                                             {"stop", "1997-01-01T00:30"},
                                             {"minutes", 30}}));
  EXPECT_EQ(uses["total"]["minutes"], 440);
}

// "all" leaves the ends open that --from and --to do not give: the heading says so, JSON
// gives null, and the rows take in the uses of every date.
TEST_F(ReportGoldenTest, OpenEndedPeriodsSayWhichEndIsOpen) {
  const struct {
    std::vector<std::string> Args;
    std::string Heading;
    nlohmann::json Period;
  } cases[] = {
      {{}, "Usage over all dates", {{"from", nullptr}, {"to", nullptr}}},
      {{"--from", "12-01-1996"},
       "Usage from 12-01-1996 on",
       {{"from", "1996-12-01"}, {"to", nullptr}}},
      {{"--to", "1996-12-31"}, "Usage up to 12-31-1996", {{"from", nullptr}, {"to", "1996-12-31"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Heading);
    // Not through Report, which would add both ends and leave none open.
    std::vector<std::string> args{"--drive", DriveRoot.string(), "--period", "all"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    const ReportRun text = RunReport(args);
    EXPECT_EQ(text.Status, 0);
    EXPECT_EQ(text.Out.substr(0, text.Out.find('\n')), c.Heading);
    args.insert(args.end(), {"--format", "json"});
    EXPECT_EQ(nlohmann::json::parse(RunReport(args).Out)["period"], c.Period);
  }
  // The use across midnight on 11-30 now counts on both sides: 60 minutes in November and 60 in
  // December. In the same way MAIL's last use gives 30 to each year.
  EXPECT_EQ(RunReport({"--drive", DriveRoot.string(), "--period", "all", "--by", "month",
                       "--format", "csv"})
                .Out,
            "month,EDITOR.KXD,MAIL.KXD,total,counting\r\n"
            "1996-11,60,0,60,within-period\r\n"
            "1996-12,365,75,440,within-period\r\n"
            "1997-01,0,30,30,within-period\r\n");
}

// Just after midnight, today already has the minutes since midnight of a use begun yesterday.
TEST_F(ReportGoldenTest, AUseAcrossMidnightCountsOnBothDays) {
  // RunReport takes 12-21-1996 as today unless told otherwise, so this use has 10 minutes
  // yesterday and 2 today; the week takes in both days, 12 minutes.
  AddDataFile("LATE.KXD", {Use("12-20-1996 23:50", "12-21-1996 00:02")});
  const struct {
    std::string Period, Row;
  } cases[] = {
      {"today", "LATE.KXD,2,1,"}, {"yesterday", "LATE.KXD,10,1,"}, {"week", "LATE.KXD,12,1,"}};
  for (const auto& c : cases) {
    const ReportRun run =
        RunReport({"--drive", DriveRoot.string(), "--period", c.Period, "--format", "csv", "late"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    // Whatever part of the use is counted, its row gives the real start and stop.
    EXPECT_NE(run.Out.find(c.Row + "1996-12-20T23:50,1996-12-21T00:02,within-period"),
              std::string::npos)
        << c.Period << ": " << run.Out;
  }
}

// The first and last use are the earliest start and the latest stop, not the first and last
// record: a file may hold them in any order, and uses may overlap.
TEST_F(ReportGoldenTest, FirstAndLastUseWhateverTheOrderOfTheRecords) {
  // The earliest start is in the third record and the latest stop in the second, which starts
  // before the first and covers it. Overlapping time counts for each use: 90 + 1020 + 185 + 60 =
  // 1355 minutes.
  AddDataFile(
      "ODD.KXD",
      {Use("12-10-1996 14:00", "12-10-1996 15:30"), Use("12-09-1996 23:00", "12-10-1996 16:00"),
       Use("12-02-1996 09:00", "12-02-1996 12:05"), Use("12-05-1996 10:00", "12-05-1996 11:00")});
  // Each of these uses lies inside December, so both rules must give the same figures.
  for (const std::string rule : {"period", "whole"}) {
    const ReportRun run = Report({"odd", "--format", "csv", "--count", rule});
    EXPECT_NE(run.Out.find("ODD.KXD,1355,4,1996-12-02T09:00,1996-12-10T16:00,"), std::string::npos)
        << rule << ": " << run.Out;
  }
}

TEST_F(ReportGoldenTest, NamesLimitTheReportInAnyCase) {
  const ReportRun run = Report({"mail", "--format", "csv"});
  EXPECT_EQ(run.Out,
            "program,minutes,uses,first_use,last_use,counting\r\n"
            "MAIL.KXD,75,2,1996-12-03T08:00,1997-01-01T00:30,within-period\r\n");
  // A name matches with or without its extension, and the row keeps the same spelling either way.
  EXPECT_EQ(Report({"Mail.Kxd", "--format", "csv"}).Out, run.Out);
}

TEST_F(ReportGoldenTest, DrivesMergeIntoOneRowPerFileName) {
  // It lies under the first drive but outside its KRONALYX directory, so the first drive does not
  // count these files as its own.
  const std::filesystem::path other = DriveRoot / "other";  // a second machine's drive C
  std::filesystem::create_directories(other / "KRONALYX");
  const std::vector<UsageRecord> editor{Use("12-05-1996 10:00", "12-05-1996 10:15")};
  const std::vector<UsageRecord> game{Use("12-06-1996 20:00", "12-06-1996 22:00")};
  WriteDataFile(other / "KRONALYX" / "editor.kxd", editor, false);
  WriteDataFile(other / "KRONALYX" / "GAME.KXD", game, false);
  // Report adds the first drive after this one. The lower-case editor.kxd joins EDITOR.KXD: 305 +
  // 15 = 320 minutes and 3 + 1 uses. Rows are ordered by the merged totals, which puts GAME before
  // MAIL.
  EXPECT_EQ(Report({"--drive", other.string(), "--format", "csv", "--count", "whole"}).Out,
            "program,minutes,uses,first_use,last_use,counting\r\n"
            "EDITOR.KXD,320,4,1996-12-02T09:00,1996-12-10T15:30,whole-uses\r\n"
            "GAME.KXD,120,1,1996-12-06T20:00,1996-12-06T22:00,whole-uses\r\n"
            "MAIL.KXD,45,1,1996-12-03T08:00,1996-12-03T08:45,whole-uses\r\n");
}

}  // namespace
}  // namespace kx::testing
