/*
 * Drives the detailed report window with scripted keys and mouse clicks and reads the result from
 * the simulated screen. Each test first queues its steps on Machine and only then calls Run, which
 * opens the viewer and works through the queue, so checks placed in Then see the window while it
 * is open. The tests cover the layout, paging, the cells that react to clicks, and what is
 * restored after an error. Expected pages come from Stops, which must follow the same pattern as
 * AddUses.
 */
#include "reports/detailed_viewer.h"

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/app_state.h"
#include "platform/pc.h"
#include "support/keystrokes.h"
#include "support/program_test.h"
#include "unit/shell_screen.h"
#include "usage/record_reader.h"

namespace kx::testing {
namespace {

class DetailedViewerTest : public ProgramTest {
 protected:
  // The period spans the December days that AddUses produces, so all of its records appear in the
  // report.
  DetailedViewerTest() {
    Ui.App.SelectedFile = "EDITOR.KXD";
    Ui.App.StartDate = "11-21-1996";
    Ui.App.EndDate = "12-21-1996";
  }
  // n uses, one a day from 12-01-1996 on, each of 1 to 5 minutes.
  void AddUses(int n) {
    std::vector<UsageRecord> records;
    for (int i = 0; i < n; ++i) {
      // Days wrap after 20 and minutes after 5: the record with i = 20 is on 12-01 again and ends
      // at 09:01. Dates therefore stop rising within a long list.
      const int day = 1 + i % 20;
      const std::string date =
          "12-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "-1996 ";
      records.push_back(Use(date + "09:00", date + "09:0" + std::to_string(1 + i % 5)));
    }
    AddDataFile("EDITOR.KXD", records);
  }
  // Reads the screen as it is at the moment of the call, so it belongs inside a queued step when
  // the open window is meant.
  std::string Span(int row, int column, int width) const {
    return platform::ScreenSpan(Machine.Screen, row, column, width);
  }
  // The stop times of the entry rows 11 to 20, as a person reads them down the column.
  std::string StopColumn() const {
    std::string out;
    // The frame starts at column 20 and the second column's text at 36, eleven characters wide, as
    // in "01Dec  9:05".
    for (int row = 11; row <= 20; ++row) out += Span(row, 36, 11) + "|";
    return out;
  }
  void ExpectPage(const std::string& indicator, const std::string& stops) {
    // Captures the texts by value, because the step runs later, inside Run, when this function's
    // parameters are gone.
    Machine.Then([=, this] {
      EXPECT_EQ(Span(22, 21, static_cast<int>(indicator.size())), indicator);
      EXPECT_EQ(StopColumn(), stops) << indicator;
    });
  }
  // The script's next step waits until the viewer reads the mouse, that is, until it stands.
  void WhenTheViewerWaits() { Machine.MouseAt(1, 1, 0); }
};

// Builds what StopColumn should return for entries first to last, counted from 1. Entry 21 gives
// day 1 + 20 % 20 = 1 and minute 1, so "01Dec  9:01|".
std::string Stops(int first, int last) {
  std::string out;
  for (int i = first; i <= last; ++i) {
    const int day = 1 + (i - 1) % 20;
    out += (day < 10 ? "0" : "") + std::to_string(day) + "Dec  9:0" +
           std::to_string(1 + (i - 1) % 5) + "|";
  }
  // Fills the page up to ten rows with blanks: five for entries 21 to 25, and all ten for Stops(1,
  // 0), the empty list. Old entries left on a short last page would show up here.
  for (int i = last - first + 1; i < 10; ++i) out += std::string(11, ' ') + "|";
  return out;
}

TEST_F(DetailedViewerTest, ScreenOfTheExample) {
  // The lengths are 5, 125, 30 and 565 minutes, the third running past midnight. Their sum of 725
  // is the 12 hr 5 min in the heading.
  AddDataFile(
      "EDITOR.KXD",
      {Use("12-01-1996 09:00", "12-01-1996 09:05"), Use("12-02-1996 14:05", "12-02-1996 16:10"),
       Use("12-03-1996 23:50", "12-04-1996 00:20"), Use("12-05-1996 08:00", "12-05-1996 17:25")});
  // A copy taken before the window opens, compared at the end to show that closing it restores
  // every cell.
  const platform::ScreenMemory before = Machine.Screen;
  WhenTheViewerWaits();
  Machine.Then([&] {
    EXPECT_EQ(WithoutTrailingBlanks(ScreenNow()), Golden(R"(




                   ╔═════════════════════════════════════╗
                   ║↑↑    EDITOR.KXD  12 hr 5 min      ↓↓║
                   ╠═════════════╦═════════════╦═════════╣
                   ║    Start    ║     End     ║         ║
                   ║   21Nov96   ║   21Dec96   ║ Hrs:Min ║
                   ╠═════════════╬═════════════╬═════════╣
                   ║ 01Dec  9:00 ║ 01Dec  9:05 ║    :05  ║
                   ║ 02Dec 14:05 ║ 02Dec 16:10 ║   2:05  ║
                   ║ 03Dec 23:50 ║ 04Dec  0:20 ║    :30  ║
                   ║ 05Dec  8:00 ║ 05Dec 17:25 ║   9:25  ║
                   ║             ║             ║         ║
                   ║             ║             ║         ║
                   ║             ║             ║         ║
                   ║             ║             ║         ║
                   ║             ║             ║         ║
                   ║             ║             ║         ║
                   ╠═════════════╩═════════════╩═════════╣
                   ║ 1 of 1        < OK >                ║
                   ╚═════════════════════════════════════╝


)"));
    // One digit per cell for its background colour. The window's shadow cannot be seen in this map
    // because its background is 0 like the empty screen, so it is checked by its attribute below.
    EXPECT_EQ(platform::BackgroundMap(Machine.Screen),
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000007777777777777777777777777777777777777770000000000000000000000\n"
              "00000000000000000007997770000000000000000000000000777779970000000000000000000000\n"
              "00000000000000000007777777777777777777777777777777777777770000000000000000000000\n"
              "00000000000000000007777777777777777777777777777777777777770000000000000000000000\n"
              "00000000000000000007777777777777777777777777777777777777770000000000000000000000\n"
              "00000000000000000007777777777777777777777777777777777777770000000000000000000000\n"
              "00000000000000000007777777777777777777777777777777777777770000000000000000000000\n"
              "00000000000000000007777777777777777777777777777777777777770000000000000000000000\n"
              "00000000000000000007777777777777777777777777777777777777770000000000000000000000\n"
              "00000000000000000007777777777777777777777777777777777777770000000000000000000000\n"
              "00000000000000000007777777777777777777777777777777777777770000000000000000000000\n"
              "00000000000000000007777777777777777777777777777777777777770000000000000000000000\n"
              "00000000000000000007777777777777777777777777777777777777770000000000000000000000\n"
              "00000000000000000007777777777777777777777777777777777777770000000000000000000000\n"
              "00000000000000000007777777777777777777777777777777777777770000000000000000000000\n"
              "00000000000000000007777777777777777777777777777777777777770000000000000000000000\n"
              "00000000000000000007777777777777777777777777777777777777770000000000000000000000\n"
              "00000000000000000007777777777777777777777777777777777777770000000000000000000000\n"
              "00000000000000000007777777777777777777777777777777777777770000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
              "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n");
    EXPECT_EQ(Machine.Screen.At(6, 26).Attr, 0x0F);   // heading in value colours
    EXPECT_EQ(Machine.Screen.At(6, 21).Attr, 0x9F);   // arrows in selected colours
    EXPECT_EQ(Machine.Screen.At(7, 20).Attr, 0x74);   // frame in accent colours
    EXPECT_EQ(Machine.Screen.At(11, 22).Attr, 0x70);  // entries in normal colours
    EXPECT_EQ(Machine.Screen.At(24, 40).Attr, 0x08);  // the window's shadow
  });
  Machine.Key(kEnter);
  EXPECT_TRUE(Run([&] { ShowDetailedReport(Ui, ChosenReport(Ui.App)); }));
  EXPECT_EQ(Machine.Screen.Cells, before.Cells);
}

TEST_F(DetailedViewerTest, HoursAndMinutesColumn) {
  // Hours are right-aligned in four places and left blank when zero; minutes below ten get a
  // leading zero. Negative values keep their sign.
  EXPECT_EQ(ViewerLength(0, 5), "    :05");
  EXPECT_EQ(ViewerLength(2, 5), "   2:05");
  EXPECT_EQ(ViewerLength(1234, 0), "1234:00");
  EXPECT_EQ(ViewerLength(123456, 7), "1234:07");  // cut to its first 4 characters
  EXPECT_EQ(ViewerLength(0, -5), "    :-5");
  EXPECT_EQ(ViewerLength(-1, -5), "  -1:-5");
  // 725 minutes are 12 * 60 + 5.
  EXPECT_EQ(ViewerHeading("EDITOR.KXD", 725), " EDITOR.KXD  12 hr 5 min ");
}

TEST_F(DetailedViewerTest, NoEntries) {
  // The only use lies after the end date of 12-21-1996, so the report is empty although the file
  // is not.
  AddDataFile("EDITOR.KXD", {Use("01-01-1997 09:00", "01-01-1997 10:00")});
  WhenTheViewerWaits();
  ExpectPage(" 1 of 0 ", Stops(1, 0));
  // With no pages at all the page number must stay at 1 in both directions.
  Machine.Keys({kDown, kUp});
  ExpectPage(" 1 of 0 ", Stops(1, 0));
  // This heading has 24 characters, one fewer than in the example, and starts one column further
  // right, at 27.
  Machine.Then([&] { EXPECT_EQ(Span(6, 27, 24), " EDITOR.KXD  0 hr 0 min "); });
  Machine.Key(kEscape);
  EXPECT_TRUE(Run([&] { ShowDetailedReport(Ui, ChosenReport(Ui.App)); }));
}

TEST_F(DetailedViewerTest, TenEntriesAreOnePage) {
  // Exactly one full page: a page count that rounded up too eagerly would offer an empty second
  // one.
  AddUses(10);
  WhenTheViewerWaits();
  ExpectPage(" 1 of 1 ", Stops(1, 10));
  Machine.Keys({kDown, kPageDown});
  ExpectPage(" 1 of 1 ", Stops(1, 10));
  Machine.Key(kEnter);
  EXPECT_TRUE(Run([&] { ShowDetailedReport(Ui, ChosenReport(Ui.App)); }));
}

TEST_F(DetailedViewerTest, PagingByKeysAndArrowBoxes) {
  // 25 entries need three pages of ten, the last with five.
  AddUses(25);
  WhenTheViewerWaits();
  ExpectPage(" 1 of 3 ", Stops(1, 10));
  Machine.Key(kUp);  // already on the first page
  ExpectPage(" 1 of 3 ", Stops(1, 10));
  Machine.Key(kDown);
  ExpectPage(" 2 of 3 ", Stops(11, 20));
  Machine.Key(kPageDown);
  ExpectPage(" 3 of 3 ", Stops(21, 25));
  Machine.Key(kDown);  // already on the last page
  ExpectPage(" 3 of 3 ", Stops(21, 25));
  Machine.Key(kUp);
  ExpectPage(" 2 of 3 ", Stops(11, 20));
  Machine.Key(kPageUp);
  ExpectPage(" 1 of 3 ", Stops(1, 10));
  // Each arrow box is two cells wide, 56 and 57 for down, 21 and 22 for up. All four cells are
  // clicked once.
  Machine.Click(6, 57);
  ExpectPage(" 2 of 3 ", Stops(11, 20));
  Machine.Click(6, 56);
  ExpectPage(" 3 of 3 ", Stops(21, 25));
  Machine.Click(6, 22);
  ExpectPage(" 2 of 3 ", Stops(11, 20));
  Machine.Click(6, 21);
  ExpectPage(" 1 of 3 ", Stops(1, 10));
  Machine.Then([&] { EXPECT_EQ(Machine.Screen.At(6, 21).Attr, 0x9F); });  // redrawn selected
  // The last cell of the OK button, which covers columns 36 to 41.
  Machine.Click(22, 41);
  EXPECT_TRUE(Run([&] { ShowDetailedReport(Ui, ChosenReport(Ui.App)); }));
  // Shows that every queued step ran. Without this, a viewer that closed early would skip the
  // remaining page checks unnoticed.
  EXPECT_TRUE(Machine.ScriptDone());
}

TEST_F(DetailedViewerTest, ClicksBesideTheBoxesDoNothing) {
  AddUses(25);
  WhenTheViewerWaits();
  // Each position lies just outside a box: to the left, to the right, above or below. Columns 35
  // and 42, for example, enclose the OK button.
  for (const auto& [row, column] : std::vector<std::pair<int, int>>{
           {6, 20}, {6, 23}, {6, 55}, {6, 58}, {5, 21}, {7, 57}, {22, 35}, {22, 42}, {21, 38}})
    Machine.Click(row, column);
  // Pressed over the down arrow and then released, so only the choice of button can keep the page
  // from changing.
  Machine.MouseAt(6, 57, 2);  // the right button
  Machine.MouseAt(6, 57, 0);
  ExpectPage(" 1 of 3 ", Stops(1, 10));
  // The script holds nothing that closes the viewer, so Run reports false, and the page is read
  // from FinalScreen.
  EXPECT_FALSE(Run([&] { ShowDetailedReport(Ui, ChosenReport(Ui.App)); }));
  EXPECT_EQ(platform::ScreenSpan(Machine.FinalScreen, 22, 21, 8), " 1 of 3 ");
}

TEST_F(DetailedViewerTest, GivingUpReleasesTheFileTheWindowAndThePointer) {
  // The second record's length does not fit 32 bits: overflow while the file is open.
  AddDataFile("EDITOR.KXD", {Use("12-01-1996 09:00", "12-01-1996 10:00"),
                             Use("01-01-1583 00:00", "12-31-9999 23:59")});
  // Widened to take in the second use, which would otherwise lie outside the period.
  Ui.App.StartDate = "01-01-1583";
  Ui.App.EndDate = "12-31-9999";
  const platform::ScreenMemory before = Machine.Screen;
  // Compared at the end, so that hiding and showing the mouse pointer must balance on the error
  // path as well.
  const int pointer = Machine.PointerCounter;
  WhenTheViewerWaits();
  Machine.Then([&] {
    EXPECT_EQ(Span(11, 18, 37), " ** An unknown error has occurred ** ");
    EXPECT_EQ(Span(9, 24, 7), "01Jan83");  // the frame stands under the box
  });
  Machine.Key(kEnter);  // the same step fails again
  // Escape gives up the report, not the program, so Run still returns true.
  Machine.Key(kEscape);
  EXPECT_TRUE(Run([&] { ShowDetailedReport(Ui, ChosenReport(Ui.App)); }));
  EXPECT_TRUE(Machine.ScriptDone());
  EXPECT_EQ(Machine.Screen.Cells, before.Cells);
  EXPECT_EQ(Machine.PointerCounter, pointer);
  // Getting handle 1 for a newly opened file shows that the viewer's own handle was released.
  EXPECT_EQ(OpenUsageFile(Ui.Pc.Machine.Drive, "OTHER.KXD").Handle(), 1);
}

TEST_F(DetailedViewerTest, RetryAfterAFailedOpenShowsTheListAndClosesCleanly) {
  // A directory with the data file's name makes the open fail.
  std::filesystem::create_directories(DataDirectory() / "EDITOR.KXD");
  const platform::ScreenMemory before = Machine.Screen;
  const int pointer = Machine.PointerCounter;
  // Runs while the error is on display and puts a real file in place of the directory, so the
  // Enter queued next retries with success.
  Machine.Then([&] {
    std::filesystem::remove(DataDirectory() / "EDITOR.KXD");
    AddUses(3);
  });
  Machine.Key(kEnter);
  ExpectPage(" 1 of 1 ", Stops(1, 3));
  Machine.Key(kEnter);
  EXPECT_TRUE(Run([&] { ShowDetailedReport(Ui, ChosenReport(Ui.App)); }));
  EXPECT_TRUE(Machine.ScriptDone());
  // The failed first attempt must leave nothing behind: neither remains of the error box on the
  // screen nor an extra change of the pointer counter.
  EXPECT_EQ(Machine.Screen.Cells, before.Cells);
  EXPECT_EQ(Machine.PointerCounter, pointer);
}

}  // namespace
}  // namespace kx::testing
