// The rows per day, week and month add up to the time used in the period.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/program_test.h"
#include "support/record_bytes.h"
#include "unit/report_command_run.h"

namespace kx::testing {
namespace {

class ReportSplitTest : public ProgramTest {
 protected:
  nlohmann::json Rows(const std::string& by, const std::string& from, const std::string& to,
                      int status = 0) {
    const ReportRun run = RunReport({"--drive", DriveRoot.string(), "--by", by, "--format", "json",
                                     "--from", from, "--to", to});
    EXPECT_EQ(run.Status, status) << run.Err;
    return nlohmann::json::parse(run.Out);
  }
  // Each row's label and total, and checks that they add up to the report's total.
  using LabelTotals = std::vector<std::pair<std::string, long long>>;
  LabelTotals Totals(const nlohmann::json& report, const std::string& by) {
    LabelTotals totals;
    long long sum = 0;
    for (const auto& row : report["rows"]) {
      totals.emplace_back(row[by].get<std::string>(), row["total"].get<long long>());
      sum += totals.back().second;
    }
    EXPECT_EQ(sum, report["total"]["total"].get<long long>());
    return totals;
  }
};

TEST_F(ReportSplitTest, AUseAcrossMidnightAndOneAcrossTheYearEndSplitBetweenTheirDays) {
  AddDataFile("EDITOR.KXD", {Use("12-30-1996 23:50", "12-31-1996 00:20"),
                             Use("12-31-1996 22:00", "01-01-1997 02:30")});
  EXPECT_EQ(Totals(Rows("day", "12-01-1996", "01-31-1997"), "day"),
            (LabelTotals{{"1996-12-30", 10}, {"1996-12-31", 20 + 120}, {"1997-01-01", 150}}));
  EXPECT_EQ(Totals(Rows("month", "12-01-1996", "01-31-1997"), "month"),
            (LabelTotals{{"1996-12", 150}, {"1997-01", 150}}));
  // Weeks start on Sunday: 12-29-1996 is one, so both uses fall in its week.
  EXPECT_EQ(Totals(Rows("week", "12-01-1996", "01-31-1997"), "week"),
            (LabelTotals{{"1996-12-29", 300}}));
  // Only the time within the period counts: the year's last day alone.
  EXPECT_EQ(Totals(Rows("day", "12-31-1996", "12-31-1996"), "day"),
            (LabelTotals{{"1996-12-31", 140}}));
}

TEST_F(ReportSplitTest, AUseOfManyDaysFillsEachDayAndABackwardUseIsLeftOut) {
  AddDataFile("EDITOR.KXD", {Use("03-01-1997 12:00", "03-04-1997 06:00"),
                             Use("03-02-1997 10:00", "03-02-1997 09:55")});
  EXPECT_EQ(
      Totals(Rows("day", "03-01-1997", "03-31-1997", 1), "day"),
      (LabelTotals{
          {"1997-03-01", 720}, {"1997-03-02", 1440}, {"1997-03-03", 1440}, {"1997-03-04", 360}}));
}

// A damaged file can hold uses of centuries: each costs its rows, not its days.
TEST_F(ReportSplitTest, UsesOfCenturiesFillTheirMonthsWhole) {
  const UsageRecord centuries = Use("01-31-1600 12:00", "01-01-2600 00:00");
  AddDataFile("EDITOR.KXD", std::vector<UsageRecord>(2000, centuries));
  const nlohmann::json report = Rows("month", "01-01-1583", "12-31-9999");
  const auto& rows = report["rows"];
  ASSERT_EQ(rows.size(), 1000u * 12);
  EXPECT_EQ(rows[0]["month"], "1600-01");
  EXPECT_EQ(rows[0]["total"], 2000 * 720);
  EXPECT_EQ(rows[1]["total"], 2000 * 29 * 1440);  // 1600 is a leap year
  EXPECT_EQ(rows[2]["total"], 2000 * 31 * 1440);
  const long long days = DayNumberOf(1, 1, 2600) - DayNumberOf(1, 31, 1600);
  EXPECT_EQ(report["total"]["total"], 2000 * (days * 1440 - 720));
}

// Uses that jump back and forth over centuries, and the same program on a second drive whose
// days interleave with the first's: each day keeps its own row, in order.
TEST_F(ReportSplitTest, DaysFarApartAndAProgramOnTwoDrivesKeepTheirRows) {
  AddDataFile(
      "EDITOR.KXD",
      {Use("05-05-1997 10:00", "05-05-1997 11:00"), Use("05-05-1850 10:00", "05-05-1850 10:30"),
       Use("05-06-1997 23:00", "05-07-1997 00:10"), Use("05-05-2150 10:00", "05-05-2150 10:20"),
       Use("05-05-1997 12:00", "05-05-1997 12:05"), Use("05-04-1850 10:00", "05-04-1850 10:00")});
  const std::filesystem::path second = DriveRoot / "SECOND";
  std::filesystem::create_directories(second / "KRONALYX");
  std::string bytes;
  for (const UsageRecord& r :
       {Use("05-06-1997 08:00", "05-06-1997 08:07"), Use("05-04-1997 08:00", "05-04-1997 08:03"),
        Use("05-05-1850 11:00", "05-05-1850 11:01")}) {
    const UsageRecordBytes b = EncodeUsageRecord(r);
    bytes.append(b.begin(), b.end());
  }
  {
    std::ofstream out(second / "KRONALYX" / "EDITOR.KXD", std::ios::binary);
    out << bytes;
  }
  const ReportRun run =
      RunReport({"--drive", DriveRoot.string(), "--drive", second.string(), "--by", "day",
                 "--format", "json", "--from", "01-01-1800", "--to", "12-31-2199"});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(Totals(nlohmann::json::parse(run.Out), "day"), (LabelTotals{{"1850-05-04", 0},
                                                                        {"1850-05-05", 31},
                                                                        {"1997-05-04", 3},
                                                                        {"1997-05-05", 65},
                                                                        {"1997-05-06", 67},
                                                                        {"1997-05-07", 10},
                                                                        {"2150-05-05", 20}}));
}

TEST_F(ReportSplitTest, ProgramsOnTheSameDayShareARow) {
  AddDataFile("EDITOR.KXD", {Use("05-05-1997 10:00", "05-05-1997 11:00")});
  AddDataFile("MAIL.KXD", {Use("05-05-1997 10:30", "05-05-1997 10:45")});
  const nlohmann::json report = Rows("day", "05-01-1997", "05-31-1997");
  ASSERT_EQ(report["rows"].size(), 1u);
  EXPECT_EQ(report["rows"][0]["minutes"], (nlohmann::json{{"EDITOR.KXD", 60}, {"MAIL.KXD", 15}}));
}

// A file left out part way through (its time does not fit the 32-bit sum once its second use
// is read) gives no row of what it had read, to itself or to the files read after it.
TEST_F(ReportSplitTest, AFileLeftOutPartWayGivesNoneOfItsRows) {
  AddRawDataFile("AAA.KXD", RecordBytes({Use("05-05-1997 10:00", "05-05-1997 11:00"),
                                         Use("01-01-1583 00:00", "12-31-9999 00:00")}));
  AddDataFile("BBB.KXD", {Use("05-06-1997 10:00", "05-06-1997 10:30")});
  const ReportRun run =
      RunReport({"--drive", DriveRoot.string(), "--by", "day", "--format", "json", "--count",
                 "whole", "--from", "01-01-1583", "--to", "12-31-9999"});
  EXPECT_EQ(run.Status, 1);
  EXPECT_NE(run.Err.find("AAA.KXD: its time does not fit"), std::string::npos) << run.Err;
  EXPECT_EQ(Totals(nlohmann::json::parse(run.Out), "day"), (LabelTotals{{"1997-05-06", 30}}));
}

}  // namespace
}  // namespace kx::testing
