// The file chooser and the calendar through a real terminal: keys and mouse reports as bytes,
// the screen as libvterm shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pty_session.h"
#include "screen_checks.h"
#include "xterm_keys.h"

namespace kx::e2e {
namespace {

std::string Span(const PtySession& session, int row, int column, int width) {
  std::string text;
  for (int c = column; c < column + width; ++c) text += session.Cell(row, c).Text;
  return text;
}

// A text of spaces alone comes out empty: the first erase takes everything, and npos + 1 wraps to
// 0 in the second.
std::string Trim(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(ChooserCalendarE2eTest, F4DownEnterSelectsTheSecondFile) {
  PtySession session;
  for (const char* name : {"ALPHA.KXD", "BETA.KXD"}) session.AddDataFile(name);
  session.Start();
  ASSERT_TRUE(session.WaitForText("File:No selection", 21)) << session.Screen();
  ParkPointer(session);
  const Snapshot before = Take(session);

  session.Send(kF4);
  ASSERT_TRUE(session.WaitForText("Data  File", 10)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());
  EXPECT_EQ(Trim(Span(session, 12, 34, 13)), "ALPHA.KXD");
  EXPECT_EQ(Trim(Span(session, 13, 34, 13)), "BETA.KXD");
  EXPECT_EQ(session.Cell(12, 34).Foreground, 15) << "the bar starts on the first name";

  session.Send(kDown);
  session.Pump(50);
  session.Send(kEnter);
  ASSERT_TRUE(session.WaitForText("File:BETA.KXD", 21)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());
  // No selection has 12 characters and BETA.KXD has 8, so drawing the new name alone would leave
  // "tion" behind it.
  EXPECT_EQ(Span(session, 21, 21, 12), "BETA.KXD    ") << "no letter of No selection is left";
  ExpectRestored(before, session, {21, 21, 32});
}

TEST(ChooserCalendarE2eTest, F2AndAClickOnADaySetTheStartDate) {
  PtySession session;
  session.Start();
  ASSERT_TRUE(session.WaitForText("Start:", 21)) << session.Screen();
  ParkPointer(session);
  const Snapshot before = Take(session);
  // Read before the calendar opens, since the day to click depends on the date already set.
  const std::string oldStart = Span(session, 21, 43, 7);

  session.Send(kF2);
  ASSERT_TRUE(session.WaitForText("Su Mo Tu We Th Fr Sa", 9)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());
  EXPECT_TRUE(session.Cell(21, 37).Blink) << "the label of the date being picked blinks";

  // Click a day other than the highlighted one: the 1st, or the 2nd when the 1st is shown.
  const std::string title = Trim(Span(session, 7, 32, 18));  // e.g. "March 1997"
  // A start of 01Mar97 picks 2 and 15Mar97 picks 1. Clicking the day already set would leave the
  // date as it was and prove nothing.
  const std::string target = oldStart.substr(0, 2) == "01" ? "2" : "1";
  int dayRow = 0, dayColumn = 0;
  // Up to six weeks of seven cells, each three columns wide from column 30. The whole trimmed cell
  // must match, so 1 does not stop at 10 or 21.
  for (int row = 10; row <= 15 && dayRow == 0; ++row)
    for (int w = 0; w < 7; ++w)
      if (Trim(Span(session, row, 30 + 3 * w, 3)) == target) {
        dayRow = row;
        // The last column of the cell: for w = 2 the cell spans 36 to 38 and the click lands on
        // 38.
        dayColumn = 32 + 3 * w;
        break;
      }
  ASSERT_NE(dayRow, 0) << session.Screen();
  Click(session, dayRow, dayColumn);
  ASSERT_TRUE(session.WaitStable());
  EXPECT_TRUE(session.WaitForText(title, 7)) << "still open on the same month";

  session.Send(kEnter);
  // March 1997 with target 1 gives 01Mar97. The fixed 0 holds because target is a single digit.
  const std::string expected = "0" + target + title.substr(0, 3) + title.substr(title.size() - 2);
  ASSERT_TRUE(session.WaitForText("Start:" + expected, 21)) << session.Screen();
  // The click moved the pointer, and the snapshot was taken with it parked.
  ParkPointer(session);
  EXPECT_FALSE(session.Cell(21, 37).Blink);
  ExpectRestored(before, session, {21, 43, 49});
}

}  // namespace
}  // namespace kx::e2e
