// kronalyx-report --chart on a real terminal: the bars in colour, one row of the terminal each
// within 80 columns, and plain when NO_COLOR is set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty_session.h"

namespace kx::e2e {
namespace {

// One 12-byte record of a use within a day of December 1996.
std::string Use(int day, int startHour, int startMinute, int stopHour, int stopMinute) {
  const std::string year("\xCC\x07", 2);  // 1996, little-endian
  return year + static_cast<char>(day) + '\x0C' + static_cast<char>(startMinute) +
         static_cast<char>(startHour) + year + static_cast<char>(day) + '\x0C' +
         static_cast<char>(stopMinute) + static_cast<char>(stopHour);
}

class ReportChartE2eTest : public ::testing::Test {
 protected:
  void Run(const Environment& environment) {
    Session.AddDataFile("EDITOR.KXD", Use(2, 9, 0, 12, 15) + Use(3, 8, 0, 8, 40));
    Session.AddDataFile("MAIL.KXD", Use(3, 9, 0, 10, 0) + Use(4, 18, 0, 18, 30));
    Session.Start(environment, 25, 80, KRONALYX_REPORT_BINARY,
                  {"--by", "day", "--chart", "--from", "12-01-1996", "--to", "12-31-1996"});
    ASSERT_EQ(Session.WaitExit(), 0) << Session.Screen();
  }
  // The terminal's row that shows the bar of this day.
  int BarRow(const std::string& day) {
    for (int row = 25; row >= 1; --row)
      if (Session.Row(row).rfind(day, 0) == 0) return row;
    ADD_FAILURE() << "no bar for " << day << " in\n" << Session.Screen();
    return 1;
  }
  PtySession Session;
};

TEST_F(ReportChartE2eTest, BarsAreColouredOnATerminalAndFitItsWidth) {
  Run({});
  // 12-02-1996, the longest (3:15): 58 cells from column 23, every one in a colour.
  const int longest = BarRow("12-02-1996");
  for (int column = 23; column <= 80; ++column) {
    const ScreenCell cell = Session.Cell(longest, column);
    EXPECT_EQ(cell.Text, "█") << column;
    EXPECT_NE(cell.Foreground, -1) << column;
  }
  EXPECT_EQ(Session.Cell(longest + 1, 1).Text, "1");  // no wrap: the next row is the next day
  // The labels and totals stay in the terminal's own colours.
  EXPECT_EQ(Session.Cell(longest, 1).Foreground, -1);
}

TEST_F(ReportChartE2eTest, NoColorLeavesTheBarsPlain) {
  Run({{"NO_COLOR", "1"}});
  const int longest = BarRow("12-02-1996");
  for (int column = 23; column <= 80; ++column) {
    EXPECT_EQ(Session.Cell(longest, column).Text, "█") << column;
    EXPECT_EQ(Session.Cell(longest, column).Foreground, -1) << column;
  }
  EXPECT_EQ(Session.Output().find("\x1b[38;5;"), std::string::npos);
}

}  // namespace
}  // namespace kx::e2e
