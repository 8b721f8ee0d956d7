// kronalyx-report's charts in the text: bars to scale in blocks or #, coloured per program
// only on a terminal that takes colour, and the strip of uses by the half hour.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "support/program_test.h"
#include "support/scoped_environment.h"
#include "unit/report_command_run.h"
#include "unit/shell_screen.h"
#include "usage_report/chart_palette.h"

namespace kx::testing {
namespace {

class ReportChartTest : public ProgramTest {
 protected:
  ReportChartTest() {
    AddDataFile(
        "EDITOR.KXD",
        {Use("12-02-1996 09:00", "12-02-1996 12:05"), Use("12-02-1996 23:50", "12-03-1996 00:20"),
         Use("12-10-1996 14:00", "12-10-1996 15:30"), Use("11-30-1996 23:00", "12-01-1996 01:00")});
    AddDataFile("MAIL.KXD", {Use("12-03-1996 08:00", "12-03-1996 08:45"),
                             Use("12-31-1996 23:30", "01-01-1997 00:30")});
  }
  // The chart alone: what follows the blank line after the table's total.
  std::string Chart(std::vector<std::string> args, bool terminal = false) {
    args.insert(args.end(),
                {"--drive", DriveRoot.string(), "--from", "12-01-1996", "--to", "1996-12-31"});
    CommandLine line(args);
    std::ostringstream out, err;
    EXPECT_EQ(usage_report::RunReportCommand(line.Argc(), line.Argv.data(),
                                             DayNumberOf(12, 21, 1996), out, err, terminal),
              0);
    EXPECT_EQ(err.str(), "");
    const std::string text = out.str();
    const std::size_t total = text.find("\nTotal");
    return text.substr(text.find('\n', total + 1) + 2);
  }
  ScopedEnvironment Environment{{{"LC_ALL", std::nullopt},
                                 {"LC_CTYPE", std::nullopt},
                                 {"LANG", "C.UTF-8"},
                                 {"NO_COLOR", std::nullopt},
                                 {"TERM", "xterm-256color"}}};
};

TEST_F(ReportChartTest, BarsAreToScaleInEighthsOrHashes) {
  // The longest row (3:15) fills 58 cells; 1:00 is 60/195 of them, 17 7/8 cells.
  EXPECT_EQ(Chart({"--by", "day", "--chart"}), Golden(R"(
Each bar to scale: the longest is 3:15.

12-01-1996      1:00  █████████████████▉
12-02-1996      3:15  ██████████████████████████████████████████████████████████
12-03-1996      1:05  ███████████████████▍
12-10-1996      1:30  ██████████████████████████▊
12-31-1996      0:30  ████████▉
)"));
  Environment.Set("LANG", "C");
  EXPECT_EQ(Chart({"--by", "day", "--chart"}), Golden(R"(
Each bar to scale: the longest is 3:15.

12-01-1996      1:00  ##################
12-02-1996      3:15  ##########################################################
12-03-1996      1:05  ###################
12-10-1996      1:30  ###########################
12-31-1996      0:30  #########
)"));
}

// A cell of a bar, as a terminal shows it: its glyph and the colours it is drawn in.
struct BarCell {
  int Foreground = -1, Background = -1;
  std::string Glyph;
};

std::vector<BarCell> CellsOf(const std::string& line) {
  std::vector<BarCell> cells;
  const std::regex cell("\x1b\\[38;5;(\\d+)m(?:\x1b\\[48;5;(\\d+)m)?([^\x1b]+)\x1b\\[0m");
  for (std::sregex_iterator it(line.begin(), line.end(), cell), end; it != end; ++it)
    cells.push_back({std::stoi((*it)[1]), (*it)[2].matched ? std::stoi((*it)[2]) : -1, (*it)[3]});
  return cells;
}

TEST_F(ReportChartTest, OnATerminalEachProgramHasItsColourInTheBar) {
  const std::string chart = Chart({"--by", "day", "--chart"}, true);
  const int editor = usage_report::ChartColours()[0].Ansi256;  // the larger total
  const int mail = usage_report::ChartColours()[1].Ansi256;
  EXPECT_NE(chart.find("\x1b[38;5;" + std::to_string(editor) + "m█\x1b[0m EDITOR.KXD"),
            std::string::npos);
  // 12-03-1996: EDITOR 0:20 then MAIL 0:45 on a 3:15 scale of 464 eighths: 48 and 107.
  const std::size_t row = chart.find("12-03-1996");
  const std::vector<BarCell> cells = CellsOf(chart.substr(row, chart.find('\n', row) - row));
  ASSERT_EQ(cells.size(), 20u);  // 155 eighths, as without colour
  for (std::size_t c = 0; c < 6; ++c) EXPECT_EQ(cells[c].Foreground, editor) << c;
  for (std::size_t c = 6; c < 20; ++c) EXPECT_EQ(cells[c].Foreground, mail) << c;
  EXPECT_EQ(cells[5].Glyph, "█");  // 48 eighths: the piece ends on a cell's edge
  EXPECT_EQ(cells[19].Glyph, "▍");
  // Where one piece ends inside a cell, the next shows behind it.
  const std::string mixed = Chart({"--by", "week", "--chart"}, true);
  EXPECT_NE(mixed.find("\x1b[38;5;" + std::to_string(editor) + "m\x1b[48;5;" +
                       std::to_string(mail) + "m"),
            std::string::npos);

  for (const auto& [name, value] :
       std::map<std::string, std::string>{{"NO_COLOR", "1"}, {"TERM", "dumb"}}) {
    ScopedEnvironment plain({{name, value}});
    EXPECT_EQ(Chart({"--by", "day", "--chart"}, true).find('\x1b'), std::string::npos) << name;
  }
  EXPECT_EQ(Chart({"--by", "day", "--chart"}, false).find('\x1b'), std::string::npos);
}

TEST_F(ReportChartTest, StripOfUsesHasALineADayAndACellPerHalfHour) {
  // By default the hour of a use before the period that lies within it shows on its first day.
  EXPECT_NE(Chart({"--uses", "--chart"}).find("\n12-01-1996  ██\n"), std::string::npos);
  const std::string strip = Chart({"--uses", "--chart", "--count", "whole"});
  EXPECT_EQ(strip.substr(0, strip.find("12-04-1996")), Golden(R"(
Uses by the half hour (a full cell: all of it used)

            0     3     6     9     12    15    18    21
12-01-1996
12-02-1996                    ██████▁                      ▂
12-03-1996  ▅               █▄
)"));
  // 12:00 to 12:05 shows as an eighth, 23:50 to midnight as two (of 30 minutes).
  // Every day of the period has its line, used or not; the last use runs past it.
  EXPECT_NE(strip.find("\n12-30-1996\n12-31-1996\n"), std::string::npos);
  Environment.Set("LANG", "C");
  const std::string ascii = Chart({"--uses", "--chart", "--count", "whole"});
  EXPECT_NE(ascii.find("\n12-02-1996                    ######.                      .\n"),
            std::string::npos);
}

TEST_F(ReportChartTest, StripOfAnOpenOrLongPeriodRunsFromTheFirstUseToTheLast) {
  const std::vector<std::vector<std::string>> periods = {
      {"--period", "all"},
      {"--from", "1990-01-01", "--to", "1999-12-31"},
      {"--period", "all", "--to", "1997-01-31"}};
  const auto strip = [&](const std::vector<std::string>& period) {
    std::vector<std::string> args{"--drive", DriveRoot.string(), "--uses", "--chart"};
    args.insert(args.end(), period.begin(), period.end());
    const std::string out = RunReport(args).Out;
    return out.substr(out.find('\n', out.find("\nTotal") + 1) + 2);
  };
  for (const std::vector<std::string>& period : periods) {
    const std::string text = strip(period);
    EXPECT_EQ(text.substr(0, text.find("12-02-1996")), Golden(R"(
Uses by the half hour (a full cell: all of it used)

            0     3     6     9     12    15    18    21
11-30-1996                                                ██
12-01-1996  ██
)")) << period[0];
    EXPECT_TRUE(text.ends_with("\n12-31-1996  " + std::string(47, ' ') + "█\n01-01-1997  █\n"))
        << text;
  }
  // Over ten years of days the strip is left out.
  AddDataFile("OLD.KXD", {Use("01-01-1980 10:00", "01-01-1980 11:00")});
  const int days = DayNumberOf(1, 1, 1997) - DayNumberOf(1, 1, 1980) + 1;
  EXPECT_EQ(strip(periods[0]), "The strip of uses is left out: they span " + std::to_string(days) +
                                   " days, more than 3660.\n");
}

TEST(ReportChartOptionsTest, ChartsGoWithTheReportsTheyDraw) {
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } cases[] = {
      {{"--chart"}, "--chart draws the rows of --by or the uses of --uses"},
      {{"--by", "day", "--chart", "--format", "csv"}, "--chart draws under --format text"},
      {{"--uses", "--format", "svg"}, "--format svg draws the rows of --by: leave out --uses"},
      {{"--uses", "--format", "html"}, "--format html holds the list of uses: leave out --uses"},
  };
  for (const auto& c : cases) {
    const ReportRun run = RunReport(c.Args);
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
  }
}

}  // namespace
}  // namespace kx::testing
