// On random data files and periods the overview's total of a file is the program's own
// Simple Total (F7) for that file and period, computed by the report's code.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "dialogs/program_dates.h"
#include "reports/simple_total.h"
#include "support/program_test.h"
#include "unit/report_command_run.h"
#include "usage_report/record_scan.h"

namespace kx::testing {
namespace {

class ReportDifferentialTest : public ProgramTest {};

// Mostly ordinary uses of 1996, with the odd ones a recorder should not write but a file may
// hold: no year, a stop before the start, a day or a clock out of range, days apart.
UsageRecord RandomRecord(std::mt19937& random) {
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  UsageRecord r;
  r.StartYear = static_cast<std::int16_t>(pick(0, 30) == 0 ? 0 : 1996);
  r.StartMonth = static_cast<std::uint8_t>(pick(1, 12));
  r.StartDay = static_cast<std::uint8_t>(pick(0, 40) == 0 ? 31 : pick(1, 28));
  r.StartHour = static_cast<std::uint8_t>(pick(0, 40) == 0 ? 25 : pick(0, 23));
  r.StartMinute = static_cast<std::uint8_t>(pick(0, 59));
  const int odd = pick(0, 20);
  const int length = odd == 0 ? -pick(1, 600) : odd == 1 ? pick(1440, 5 * 1440) : pick(0, 300);
  const int stop = r.StartHour * 60 + r.StartMinute + length;
  const int extraDays = stop >= 0 ? stop / 1440 : -1;
  const int stopMinute = stop - extraDays * 1440;
  r.StopYear = r.StartYear;
  r.StopMonth = r.StartMonth;
  r.StopDay = static_cast<std::uint8_t>(r.StartDay + extraDays);
  r.StopHour = static_cast<std::uint8_t>(stopMinute / 60);
  r.StopMinute = static_cast<std::uint8_t>(stopMinute % 60);
  return r;
}

std::string DateOfDay(std::mt19937& random) {
  const DayNumber first = DayNumberOf(11, 1, 1995);
  return Julian2Date(first + std::uniform_int_distribution<int>(0, 600)(random));
}

TEST_F(ReportDifferentialTest, OverviewTotalIsTheSimpleTotalOfEachFileAndPeriod) {
  std::mt19937 random(20261223);
  int counted = 0;  // trials with something in the period: the comparison means something
  for (int trial = 0; trial < 150; ++trial) {
    std::vector<UsageRecord> records(std::uniform_int_distribution<int>(0, 400)(random));
    for (UsageRecord& r : records) r = RandomRecord(random);
    // The command leaves out a record that stops before it starts; F7 counts it.
    std::vector<UsageRecord> forwards;
    std::copy_if(records.begin(), records.end(), std::back_inserter(forwards),
                 [](const UsageRecord& r) { return !usage_report::StopsBeforeStart(r); });
    AddDataFile("EDITOR.KXD", forwards);
    std::string from = DateOfDay(random), to = DateOfDay(random);
    if (Date2Julian(from) > Date2Julian(to)) std::swap(from, to);
    SCOPED_TRACE("trial " + std::to_string(trial) + ": " + from + " to " + to);

    const SimpleTotalResult simple = SimpleTotal({"EDITOR.KXD", from, to});
    ASSERT_EQ(simple.Completed, -1);
    const long long f7 = std::stoll(simple.HoursText) * 60 + std::stoll(simple.MinutesText);
    AddDataFile("EDITOR.KXD", records);

    const ReportRun run = RunReport({"--drive", DriveRoot.string(), "--from", from, "--to", to,
                                     "--format", "json", "--count", "whole", "EDITOR"});
    ASSERT_NE(run.Status, 2) << run.Err;
    const auto overview = nlohmann::json::parse(run.Out);
    EXPECT_EQ(overview["programs"][0]["minutes"].get<long long>(), f7);
    EXPECT_EQ(overview["total"]["minutes"].get<long long>(), f7);
    counted += overview["total"]["uses"].get<long long>() > 0;
  }
  EXPECT_GT(counted, 100);
}

}  // namespace
}  // namespace kx::testing
