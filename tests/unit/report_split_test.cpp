// The rows per day, week and month add up to the time used in the period.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/program_test.h"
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

TEST_F(ReportSplitTest, ProgramsOnTheSameDayShareARow) {
  AddDataFile("EDITOR.KXD", {Use("05-05-1997 10:00", "05-05-1997 11:00")});
  AddDataFile("MAIL.KXD", {Use("05-05-1997 10:30", "05-05-1997 10:45")});
  const nlohmann::json report = Rows("day", "05-01-1997", "05-31-1997");
  ASSERT_EQ(report["rows"].size(), 1u);
  EXPECT_EQ(report["rows"][0]["minutes"], (nlohmann::json{{"EDITOR.KXD", 60}, {"MAIL.KXD", 15}}));
}

}  // namespace
}  // namespace kx::testing
