// The use list as the command writes it, a use at a time, against the list built whole and
// sorted (BuildUseList, as the command wrote it before) on random drives: several programs,
// a program on two drives, archived parts, files out of order, equal uses in several files,
// and records no report counts. JSON is compared with the document the list made whole; the
// strip under the text and the page's list with those drawn from the list made whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "support/program_test.h"
#include "support/scoped_environment.h"
#include "unit/report_command_run.h"
#include "usage/use_span.h"
#include "usage_report/csv_format.h"
#include "usage_report/data_sources.h"
#include "usage_report/html_page.h"
#include "usage_report/overview.h"
#include "usage_report/period_split.h"
#include "usage_report/report_period.h"
#include "usage_report/report_wording.h"
#include "usage_report/terminal_chart.h"
#include "usage_report/text_format.h"
#include "usage_report/use_list.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;
namespace ur = usage_report;

class ReportUseStreamTest : public ProgramTest {
 protected:
  ~ReportUseStreamTest() override {
    std::error_code ignored;
    fs::remove_all(Second, ignored);
  }

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(Random); }

  // Uses in start order from a day of 1996, now and then the same use twice, the odd record
  // and a file out of order.
  std::vector<UsageRecord> Records(int count) {
    std::vector<UsageRecord> records;
    // On the hour, so that files share uses of the same start and stop.
    int minute = 60 * Pick(0, 20 * 24);
    for (int i = 0; i < count; ++i) {
      minute += Pick(0, 3) == 0 ? 0 : 60 * Pick(1, 10);
      const int stop = minute + (Pick(0, 15) == 0 ? -Pick(1, 60) : 60 * Pick(0, 3));
      const auto at = [](int m, std::int16_t& year, std::uint8_t& month, std::uint8_t& day,
                         std::uint8_t& hour, std::uint8_t& min) {
        const int d = m / 1440, rest = m % 1440;
        year = 1996;
        month = static_cast<std::uint8_t>(d / 28 + 1);
        day = static_cast<std::uint8_t>(d % 28 + 1);
        hour = static_cast<std::uint8_t>(rest / 60);
        min = static_cast<std::uint8_t>(rest % 60);
      };
      UsageRecord r;
      at(minute, r.StartYear, r.StartMonth, r.StartDay, r.StartHour, r.StartMinute);
      at(std::max(stop, 0), r.StopYear, r.StopMonth, r.StopDay, r.StopHour, r.StopMinute);
      if (Pick(0, 40) == 0) r.StartYear = 0;  // no report counts it
      records.push_back(r);
    }
    if (Pick(0, 4) == 0) std::shuffle(records.begin(), records.end(), Random);
    return records;
  }

  static void Write(const fs::path& file, const std::vector<UsageRecord>& records) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    for (const UsageRecord& r : records) {
      const UsageRecordBytes bytes = EncodeUsageRecord(r);
      out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
  }

  // A new random pair of drives.
  void MakeDrives() {
    for (const fs::path& root : {DriveRoot, Second}) {
      fs::remove_all(root / "KRONALYX");
      fs::create_directories(root / "KRONALYX");
    }
    const int programs = Pick(1, 4);
    for (int p = 0; p < programs; ++p) {
      const std::string base(1, static_cast<char>('A' + p));
      for (const fs::path& root : {DriveRoot, Second}) {
        if (root == Second && Pick(0, 2) != 0) continue;
        const fs::path data = root / "KRONALYX";
        Write(data / (base + ".KXD"), Records(Pick(0, 120)));
        for (int part = 1; Pick(0, 2) == 0; ++part)
          Write(data / "ARCHIVE" / (base + ".00" + std::to_string(part)), Records(Pick(1, 60)));
      }
    }
  }

  // The list as BuildUseList gives it, written by format.
  std::string Whole(const std::string& format, ur::CountingRule rule,
                    const ur::RequestedPeriod& period) {
    std::vector<platform::DriveC> drives = ur::OpenDrives({DriveRoot.string(), Second.string()});
    std::vector<ur::FileReport> reports;
    const std::vector<ur::ProgramData> programs = ur::ListPrograms(drives);
    const ur::UseList list = ur::BuildUseList(programs, period, rule, reports);
    std::ostringstream out;
    if (format == "text" || format == "chart") ur::WriteText(list, out);
    if (format == "chart") ur::WriteTextChart(list, {true, true}, out);
    if (format == "csv") ur::WriteCsv(list, out);
    if (format == "html") {
      ur::PageUses page(list.Programs);
      ur::WriteUseList(list, page);
      ur::WriteHtml(ur::BuildOverview(programs, period, rule, reports),
                    ur::BuildSplitReport(programs, period, SplitUnit::Day, rule, reports), page,
                    out);
    }
    if (format != "json") return out.str();
    // The document the command built of the whole list.
    using Json = nlohmann::ordered_json;
    Json document;
    document["report"] = "uses";
    document["period"] = {{"from", IsoDate(period.First)}, {"to", IsoDate(period.Last)}};
    document["counting"] = ur::RuleName(rule);
    Json uses = Json::array();
    for (const ur::UseRow& use : list.Uses)
      uses.push_back({{"program", list.Programs[use.Program]},
                      {"start", IsoMoment(use.Span.Start)},
                      {"stop", IsoMoment(use.Span.Stop)},
                      {"minutes", use.Minutes}});
    document["uses"] = uses;
    document["total"] = {{"minutes", list.Total}, {"uses", list.Uses.size()}};
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  }

  std::mt19937 Random{20261226};
  ScopedEnvironment Environment{{{"LC_ALL", std::nullopt},
                                 {"LC_CTYPE", std::nullopt},
                                 {"LANG", "C.UTF-8"},
                                 {"NO_COLOR", std::nullopt},
                                 {"TERM", "xterm-256color"}}};
  fs::path Second = DriveRoot.string() + "-second";
};

TEST_F(ReportUseStreamTest, WritesTheListBuiltWholeOnRandomDrives) {
  int listed = 0;  // trials that listed uses: the comparison means something
  for (int trial = 0; trial < 60; ++trial) {
    MakeDrives();
    ur::RequestedPeriod period;
    period.First = DayNumberOf(1, 1, 1996) + Pick(0, 40);
    period.Last = period.First + Pick(0, 60);
    const std::string from = IsoDate(period.First), to = IsoDate(period.Last);
    for (const auto rule : {ur::CountingRule::WithinPeriod, ur::CountingRule::WholeUses}) {
      for (const std::string format : {"text", "csv", "json", "chart", "html"}) {
        std::vector<std::string> args{
            "--drive", DriveRoot.string(),
            "--drive", Second.string(),
            "--count", rule == ur::CountingRule::WholeUses ? "whole" : "period",
            "--from",  from,
            "--to",    to};
        if (format != "html") args.push_back("--uses");
        args.insert(args.end(), {"--format", format == "chart" ? "text" : format});
        if (format == "chart") args.push_back("--chart");
        // On a terminal, so that the strip's colours tell whose use filled each cell.
        CommandLine line(args);
        std::ostringstream out, err;
        ur::RunReportCommand(line.Argc(), line.Argv.data(), DayNumberOf(12, 21, 1996), out, err,
                             format == "chart");
        const ReportRun run{0, out.str(), err.str()};
        ASSERT_EQ(run.Out, Whole(format, rule, period)) << "trial " << trial << " " << format;
        if (format == "json") listed += !nlohmann::json::parse(run.Out)["uses"].empty() ? 1 : 0;
      }
    }
  }
  EXPECT_GT(listed, 40);
}

// A page lists every use up to 2,000; past that it lists none, and says how many there are
// and what they total, every one of them counted.
TEST_F(ReportUseStreamTest, APageListsAtMost2000UsesAndCountsThemAllPastThat) {
  const struct {
    int Uses;
    std::string Line;
  } cases[] = {
      {2000,
       "<tfoot><tr><td colspan=\"3\">Total: 2,000 uses</td><td class=\"n\">1000:00</td></tr>"},
      {2001,
       "<p class=\"left-out\">The list of 2,001 uses (1000:30) is left out: a page lists at most "
       "2,000. kronalyx-report --uses gives them all.</p>"},
  };
  for (const auto& c : cases) {
    // Half an hour at each hour, taken in turn from the program's file on each drive.
    std::vector<UsageRecord> halves[2];
    for (int i = 0; i < c.Uses; ++i) {
      const int day = i / 24;
      UsageRecord r;
      r.StartYear = r.StopYear = 1996;
      r.StartMonth = r.StopMonth = static_cast<std::uint8_t>(day / 28 + 1);
      r.StartDay = r.StopDay = static_cast<std::uint8_t>(day % 28 + 1);
      r.StartHour = r.StopHour = static_cast<std::uint8_t>(i % 24);
      r.StopMinute = 30;
      halves[i % 2].push_back(r);
    }
    Write(DriveRoot / "KRONALYX" / "EDITOR.KXD", halves[0]);
    Write(Second / "KRONALYX" / "EDITOR.KXD", halves[1]);
    const ReportRun run = RunReport({"--drive", DriveRoot.string(), "--drive", Second.string(),
                                     "--period", "all", "--format", "html"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find(c.Line), std::string::npos) << c.Uses;
    std::size_t rows = 0;  // a use's row; the overview's has a total where a use has a start
    for (std::size_t at = 0;
         (at = run.Out.find("<tr><td>EDITOR.KXD</td><td>", at)) != std::string::npos; ++at)
      ++rows;
    EXPECT_EQ(rows, c.Uses > 2000 ? 0u : static_cast<std::size_t>(c.Uses)) << c.Uses;
    EXPECT_EQ(run.Out.find("<table class=\"uses\">") == std::string::npos, c.Uses > 2000);
  }
}

// --output: the list goes to a file beside the one named as it is written, and takes its
// place once whole.
TEST_F(ReportUseStreamTest, OutputIsTheListWrittenAndNothingBeside) {
  MakeDrives();
  const fs::path dir = DriveRoot / "out", file = dir / "uses.json";
  fs::create_directories(dir);
  std::ofstream(file) << "old\n";
  const std::vector<std::string> args{"--drive", DriveRoot.string(), "--period", "all",
                                      "--uses",  "--format",         "json"};
  std::vector<std::string> toFile = args;
  toFile.push_back("--output=" + file.string());
  const ReportRun run = RunReport(toFile), plain = RunReport(args);
  EXPECT_EQ(run.Status, plain.Status) << run.Err;  // 1 where records are left out
  EXPECT_EQ(run.Err, plain.Err);
  EXPECT_EQ(run.Out, "");
  std::ifstream written(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(written)), {});
  EXPECT_EQ(text, plain.Out);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace kx::testing
