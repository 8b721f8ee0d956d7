/*
 * Drives the month calendar with scripted keys and clicks and checks the date it leaves, the cells
 * it draws and the screen it puts back. Each test paints the backdrop, sets StartDate or EndDate,
 * queues its steps and only then runs PickDate, with 1 for the start date and 2 for the end date.
 * Run returns false when the script runs out with the calendar still open, and the picture is then
 * in FinalScreen; it returns true when Enter or OK closed it. Checks that need the open calendar
 * between two inputs are queued with Then.
 */
#include "dialogs/calendar.h"

#include <string>
#include <vector>

#include "dates/date_arith.h"
#include "dialogs/app_state.h"
#include "platform/pc.h"
#include "support/keystrokes.h"
#include "support/main_screen_backdrop.h"
#include "support/program_test.h"

namespace kx::testing {
namespace {

class CalendarTest : public MainScreenDialogTest {
 protected:
  // The day in the highlighted cell (yellow on white) of the grid, "" when none.
  static std::string HighlightedDay(const platform::ScreenMemory& screen) {
    // The grid is read row by row and matching cells are joined, so a second highlighted day would
    // show up in the text and fail the comparison. A day's cell is three columns wide, which gives
    // " 20" for the 20th before the blanks are cut.
    std::string text;
    for (int row = 10; row <= 15; ++row)
      for (int column = 30; column <= 51; ++column)
        if (screen.At(row, column).Attr == 0x7E)
          text += static_cast<char>(screen.At(row, column).Char);
    // With nothing highlighted the search gives npos, and the erase then empties the string, if it
    // held anything.
    text.erase(0, text.find_first_not_of(' '));
    return text;
  }

  static std::string Title(const platform::ScreenMemory& screen) {
    // The 18 columns from 32 to 49 lie between the two arrow boxes, which take columns 30-31 and
    // 50-51.
    std::string text = platform::ScreenSpan(screen, 7, 32, 18);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
};

// The month starts on a Saturday, so six empty cells and 31 days make 37, two more than five weeks
// hold.
TEST_F(CalendarTest, MarchNinetySevenNeedsSixWeekRows) {
  DrawBackdrop();
  App().StartDate = "03-20-1997";
  // No steps are queued, so the run stops at the calendar's first wait for input and FinalScreen
  // holds it as it opened.
  EXPECT_FALSE(Run([] { PickDate(1, App().StartDate); }));

  EXPECT_EQ(FinalScreen(),
            R"(                                                                                
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╔══════════════════════╗▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║↑↑    March 1997    ↓↓║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╠══════════════════════╣▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║ Su Mo Tu We Th Fr Sa ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                    1 ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║  2  3  4  5  6  7  8 ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║  9 10 11 12 13 14 15 ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║ 16 17 18 19 20 21 22 ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║ 23 24 25 26 27 28 29 ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║ 30 31                ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╠══════════════════════╣▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║        < OK >        ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╚══════════════════════╝▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓No selection▓▓▓▓Start:▓▓▓▓▓▓▓▓▓▓▓End:▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
)");
  // Arrows selected, title bright, the 20th yellow on white.
  EXPECT_EQ(Region(platform::ForegroundMap(Machine.FinalScreen), 6, 29, 18, 52),
            "444444444444444444444444\n"
            "4FF000FFFFFFFFFFFF000FF4\n"
            "444444444444444444444444\n"
            "400000000000000000000044\n"
            "400000000000000000000004\n"
            "400000000000000000000004\n"
            "400000000000000000000004\n"
            "4000000000000EEE00000004\n"
            "400000000000000000000004\n"
            "400000000000000000000004\n"
            "444444444444444444444444\n"
            "444444444000000444444444\n"
            "444444444444444444444444\n");
  // The title's own background covers columns 35 to 46, which is "March 1997" with one blank on
  // either side.
  EXPECT_EQ(Region(platform::BackgroundMap(Machine.FinalScreen), 7, 29, 7, 52),
            "799777000000000000777997\n");

  std::vector<int> grid(App().CalendarGrid.begin(), App().CalendarGrid.end());
  // Index 0 stays unused and cells 1 to 42 are six weeks of seven. The 20th is in cell 26, the
  // fifth of the fourth week, which is drawn at row 13, columns 42 to 44.
  std::vector<int> expected(43, 0);
  for (int day = 1; day <= 31; ++day) expected[static_cast<std::size_t>(6 + day)] = day;
  EXPECT_EQ(grid, expected) << "the 1st in cell 7 (Saturday), the 31st in cell 37";

  // This is the first letter of "Start:". Blink is held apart from Attr, so the colours can be
  // compared while the label blinks.
  const platform::Cell& label = Machine.FinalScreen.At(21, 37);
  EXPECT_TRUE(label.Blink) << "the label of the date being picked blinks";
  EXPECT_EQ(label.Attr, 0x0E);
}

// The opposite extreme to March 1997: the 1st is a Sunday and 28 days fill exactly four weeks, so
// rows 14 and 15 must be blank. It also picks the end date, so the blinking has to move to the
// other label.
TEST_F(CalendarTest, FebruaryNinetyEightFillsFourRows) {
  DrawBackdrop();
  App().EndDate = "02-01-1998";
  EXPECT_FALSE(Run([] { PickDate(2, App().EndDate); }));

  EXPECT_EQ(FinalScreen(),
            R"(                                                                                
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╔══════════════════════╗▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║↑↑  February 1998   ↓↓║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╠══════════════════════╣▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║ Su Mo Tu We Th Fr Sa ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║  1  2  3  4  5  6  7 ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║  8  9 10 11 12 13 14 ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║ 15 16 17 18 19 20 21 ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║ 22 23 24 25 26 27 28 ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                      ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║                      ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╠══════════════════════╣▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║        < OK >        ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╚══════════════════════╝▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓No selection▓▓▓▓Start:▓▓▓▓▓▓▓▓▓▓▓End:▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
)");
  EXPECT_EQ(HighlightedDay(Machine.FinalScreen), "1");
  EXPECT_EQ(Machine.FinalScreen.At(10, 30).Attr, 0x7E) << "the 1st in the Sunday column";
  EXPECT_TRUE(Machine.FinalScreen.At(21, 54).Blink);
  EXPECT_FALSE(Machine.FinalScreen.At(21, 37).Blink);
  // With no empty cells before the 1st, cell number and day agree. Cell 29 must hold 0, or a click
  // below the last week could pick a day that does not exist.
  EXPECT_EQ(App().CalendarGrid[28], 28);
  EXPECT_EQ(App().CalendarGrid[29], 0);
}

TEST_F(CalendarTest, KeysMoveTheDayAndRedrawTheMonth) {
  struct Case {
    const char* Start;
    std::string Key;
    const char* Expected;
    bool Blanked;  // the grid area was cleared before drawing
  };
  // Left and Right move a day, Up and Down a week, and PgUp and PgDn go to the 15th of the next
  // and the previous month. Blanked is true just where the month changes. A move past either end
  // of the range is refused whole, not cut short: Up from 01-07-1583 stays on the 7th instead of
  // stopping at the 1st.
  const std::vector<Case> cases = {
      {"01-31-1996", kRight, "02-01-1996", true},
      {"01-10-1996", kRight, "01-11-1996", false},
      {"12-31-1996", kRight, "01-01-1997", true},
      {"03-01-1996", kLeft, "02-29-1996", true},
      {"03-10-1996", kLeft, "03-09-1996", false},
      {"03-05-1996", kUp, "02-27-1996", true},
      {"03-12-1996", kUp, "03-05-1996", false},
      {"01-28-1996", kDown, "02-04-1996", true},
      {"01-10-1996", kDown, "01-17-1996", false},
      {"01-31-1996", kPageUp, "02-15-1996", true},
      {"12-20-1996", kPageUp, "01-15-1997", true},
      {"01-10-1997", kPageDown, "12-15-1996", true},
      {"03-31-1996", kPageDown, "02-15-1996", true},
      // Keys that change nothing.
      {"05-10-1997", "\x1B", "05-10-1997", false},
      {"05-10-1997", kHome, "05-10-1997", false},
      {"05-10-1997", kEnd, "05-10-1997", false},
      {"05-10-1997", "a", "05-10-1997", false},
      {"05-10-1997", "Z", "05-10-1997", false},
      // The first and last days the calendar can show.
      {"01-02-1583", kLeft, "01-01-1583", false},
      {"01-08-1583", kUp, "01-01-1583", false},
      {"02-10-1583", kPageDown, "01-15-1583", true},
      {"01-01-1583", kLeft, "01-01-1583", false},
      {"01-07-1583", kUp, "01-07-1583", false},
      {"01-20-1583", kPageDown, "01-20-1583", false},
      {"12-30-9999", kRight, "12-31-9999", false},
      {"12-24-9999", kDown, "12-31-9999", false},
      {"11-30-9999", kPageUp, "12-15-9999", true},
      {"12-31-9999", kRight, "12-31-9999", false},
      {"12-25-9999", kDown, "12-25-9999", false},
      {"12-01-9999", kPageUp, "12-01-9999", false},
  };
  DrawBackdrop();
  for (const Case& c : cases) {
    // The last byte tells the keys apart: an extended key is a zero byte and a scan code, so Right
    // shows as 77, while a plain key shows its character code.
    SCOPED_TRACE(std::string(c.Start) + " then key " + std::to_string(int(c.Key.back())));
    App().StartDate = c.Start;
    // The mark has to wait until the calendar stands, as drawing the box would wipe out one placed
    // earlier.
    WhenOpen();
    // Column 51 of the grid area holds no digits; only blanking clears a mark put there.
    Machine.Then([this] { Machine.Screen.At(10, 51).Char = '#'; });
    Machine.Key(c.Key);
    // Holding c by reference is sound because Run below takes these steps within the same pass of
    // the loop.
    Machine.Then([this, &c] {
      EXPECT_EQ(App().StartDate, c.Expected);
      EXPECT_EQ(App().CalendarDay, DateDay(c.Expected));
      EXPECT_EQ(HighlightedDay(Machine.Screen), std::to_string(DateDay(c.Expected)));
      // For "02-01-1996" the title must read "February 1996", the year being the text from offset
      // 6.
      std::string expected = c.Expected;
      EXPECT_EQ(Title(Machine.Screen), MonthName(expected) + " " + expected.substr(6));
      // Tested both ways: the mark must be gone after a change of month and must survive a move
      // within one, so needless clearing fails too.
      EXPECT_EQ(Machine.Screen.At(10, 51).Char == ' ', c.Blanked);
    });
    // Enter closes the calendar, so the next case opens it afresh over the same backdrop.
    Machine.Key("\r");
    EXPECT_TRUE(Run([] { PickDate(1, App().StartDate); }));
    EXPECT_FALSE(HasEnded) << EndLine;
    EXPECT_EQ(App().StartDate, c.Expected);
  }
}

// Column 44 is the last digit of the 20th. The Right key that follows shows that the click moved
// the day the keys count from, not just the highlight: the result is the 21st, not the 11th.
TEST_F(CalendarTest, ClickingADayMovesThereAndKeysGoOnFromIt) {
  DrawBackdrop();
  App().StartDate = "03-10-1997";
  WhenOpen();
  Machine.Click(13, 44);
  Machine.Then([this] {
    EXPECT_EQ(App().StartDate, "03-20-1997");
    EXPECT_EQ(App().CalendarDay, 20);
    EXPECT_EQ(HighlightedDay(Machine.Screen), "20");
  });
  Machine.Key(kRight);
  Machine.Then([this] { EXPECT_EQ(App().StartDate, "03-21-1997"); });
  EXPECT_FALSE(Run([] { PickDate(1, App().StartDate); })) << "a click on a day does not close";
  EXPECT_EQ(HighlightedDay(Machine.FinalScreen), "21");
}

// The first two clicks land on columns where a filled cell would have a digit, so only the
// emptiness of the cell can make them inert. The others miss by position, the last by one column,
// since "< OK >" starts at 38.
TEST_F(CalendarTest, ClicksOffTheDaysDoNothing) {
  DrawBackdrop();
  App().StartDate = "03-10-1997";
  platform::ScreenMemory before;
  WhenOpen();
  // The reference picture is taken once the calendar is open; one taken before the run would show
  // only the backdrop.
  Machine.Then([&] { before = Machine.Screen; });
  Machine.Click(10, 32);  // the empty Sunday before the 1st
  Machine.Click(15, 38);  // the empty Tuesday after the 31st
  Machine.Click(13, 42);  // the blank column in front of the 20th
  Machine.Click(9, 35);   // the weekday header
  Machine.Click(17, 37);  // beside "< OK >"
  Machine.Then([&] { EXPECT_TRUE(Machine.Screen.Cells == before.Cells); });
  EXPECT_FALSE(Run([] { PickDate(1, App().StartDate); }));
  EXPECT_EQ(App().StartDate, "03-10-1997");
  EXPECT_EQ(App().CalendarDay, 10);
}

TEST_F(CalendarTest, ArrowBoxesChangeTheMonthAndOkCloses) {
  DrawBackdrop();
  App().StartDate = "03-10-1997";
  Machine.Click(7, 31);
  Machine.Then([this] { EXPECT_EQ(App().StartDate, "04-15-1997") << "up arrows: next month"; });
  Machine.Click(7, 50);
  // Clicking 50 and then 51 proves that both columns of the box respond: April goes to March and
  // then to February.
  Machine.Click(7, 51);
  Machine.Then([this] { EXPECT_EQ(App().StartDate, "02-15-1997") << "down arrows: previous"; });
  // The button is pressed on its first column, 38, and released on its last, 43. The check between
  // the two needs the calendar still open, so closing on the press would leave steps unused and
  // fail the test.
  Machine.MouseAt(17, 38, 1);
  Machine.Then([this] { EXPECT_EQ(Machine.Screen.At(17, 43).Attr, 0x07) << "OK pressed"; });
  Machine.MouseAt(17, 43, 0);
  EXPECT_TRUE(Run([] { PickDate(1, App().StartDate); }));
  EXPECT_EQ(App().StartDate, "02-15-1997");
  EXPECT_EQ(Machine.PointerCounter, 0) << "every hide was matched by a show";
}

TEST_F(CalendarTest, ClosingRestoresTheScreenAndRewritesTheLabelSteady) {
  DrawBackdrop();
  App().StartDate = "03-10-1997";
  const platform::ScreenMemory before = Machine.Screen;
  WhenOpen();
  Machine.Key("\r");
  EXPECT_TRUE(Run([] { PickDate(1, App().StartDate); }));
  EXPECT_EQ(App().StartDate, "03-10-1997") << "Enter at once keeps the date";
  // The backdrop shows no dates, so the same picture serves for both runs below, even though the
  // second changes its date.
  EXPECT_TRUE(Machine.Screen.Cells == before.Cells) << ScreenNow();
  EXPECT_EQ(Machine.Text.CursorRow(), 21);
  // Column 43 is just past the six characters of "Start:" written at 37, which shows the label was
  // the last thing written. For "End:" at 54 the same sum gives 58.
  EXPECT_EQ(Machine.Text.CursorColumn(), 43);
  EXPECT_EQ(Machine.PointerCounter, 0);

  App().EndDate = "03-31-1997";
  WhenOpen();
  // Right from the 31st redraws the grid for April before Enter, so the screen must come back
  // intact after a change of month too.
  Machine.Keys({kRight, "\r"});
  EXPECT_TRUE(Run([] { PickDate(2, App().EndDate); }));
  EXPECT_EQ(App().EndDate, "04-01-1997");
  // Picking the end date must leave the start date from the first run alone.
  EXPECT_EQ(App().StartDate, "03-10-1997");
  EXPECT_TRUE(Machine.Screen.Cells == before.Cells);
  EXPECT_EQ(Machine.Text.CursorRow(), 21);
  EXPECT_EQ(Machine.Text.CursorColumn(), 58);
  EXPECT_EQ(Machine.Text.Foreground(), 14);
}

}  // namespace
}  // namespace kx::testing
