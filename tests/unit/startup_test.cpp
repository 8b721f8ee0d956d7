/*
 * Checks the program from its start until the main screen stands: the colour scheme taken from the
 * display byte, the search for data files, the default period, and the drawing of background,
 * panel and status line. StartUp fills the session's App and the drawing reads it, so a test that
 * draws without StartUp sets what it needs there first. Tests that start the same session
 * repeatedly give it a new AppState each time, so that nothing carries over. Expected screens are
 * 25 rows of 80 cells, with text, ink and paper in separate maps.
 */
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "dialogs/app_state.h"
#include "dialogs/keyboard_flush.h"
#include "platform/pc.h"
#include "support/program_test.h"

namespace kx::testing {
namespace {

// The main screen below the menu bar with no usage data files, as a person sees it.
const char* const kMainScreen =
    "                                                                                \n"
    "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓\n"
    "▓▓┌─────┐▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓┌─────┐▓▓▓▓\n"
    "▓▓│ ┌─┐ │▒▒▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│ ┌─┐ │▒▒▓▓\n"
    "▓▓│ └─┤ ├────────────────────────────────────────────────────────────┤ ├─┘ │▒▒▓▓\n"
    "▓▓└───┤ ├─┤      Kronalyx 2.00  -  Program Usage Time Reporter     ├─┤ ├───┘▒▒▓▓\n"
    "▓▓▓▓▒▒│ │                                                            │ │▒▒▒▒▒▒▓▓\n"
    "▓▓▓▓▓▓│ │  A program to time the usage of other programs.            │ │▒▒▓▓▓▓▓▓\n"
    "▓▓▓▓▓▓│ │                                                            │ │▒▒▓▓▓▓▓▓\n"
    "▓▓▓▓▓▓│ │  This program must be used in conjunction with K.COM to    │ │▒▒▓▓▓▓▓▓\n"
    "▓▓▓▓▓▓│ │  monitor the usage of the target program(s).               │ │▒▒▓▓▓▓▓▓\n"
    "▓▓▓▓▓▓│ │  See Help or KRONALYX.DOC.                                 │ │▒▒▓▓▓▓▓▓\n"
    "▓▓▓▓▓▓│ │                                                            │ │▒▒▓▓▓▓▓▓\n"
    "▓▓▓▓▓▓│ │  HOW TO USE KRONALYX:                                      │ │▒▒▓▓▓▓▓▓\n"
    "▓▓▓▓▓▓│ │  (1) - Select data file to use.                            │ │▒▒▓▓▓▓▓▓\n"
    "▓▓▓▓▓▓│ │  (2) - Select start and end dates for report.              │ │▒▒▓▓▓▓▓▓\n"
    "▓▓▓▓▓▓│ │  (3) - Select type of report to generate.                  │ │▒▒▓▓▓▓▓▓\n"
    "▓▓▓▓▓▓│ │                                                            │ │▒▒▓▓▓▓▓▓\n"
    "▓▓▓▓▓▓│ │  Use <ALT>, arrow keys, and <ENTER> for menu system.       │ │▒▒▓▓▓▓▓▓\n"
    "▓▓▓▓▓▓│ │                                                            │ │▒▒▓▓▓▓▓▓\n"
    "▓▓┌───┤ ├─┤    File:No files        Start:06Dec96    End:05Jan97   ├─┤ ├───┐▓▓▓▓\n"
    "▓▓│ ┌─┤ ├────────────────────────────────────────────────────────────┤ ├─┐ │▒▒▓▓\n"
    "▓▓│ └─┘ │▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒│ └─┘ │▒▒▓▓\n"
    "▓▓└─────┘▒▒▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓└─────┘▒▒▓▓\n"
    "▓▓▓▓▒▒▒▒▒▒▒▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▒▒▒▒▒▒▒▓▓\n";

// The colour scheme's map of the same screen: frame 0 on 7, banner and values 15, labels
// 14, shadows 8, background 7 on 0.
const char* const kMainForeground =
    "77777777777777777777777777777777777777777777777777777777777777777777777777777777\n"
    "77777777777777777777777777777777777777777777777777777777777777777777777777777777\n"
    "77000000077777777777777777777777777777777777777777777777777777777777700000007777\n"
    "77000000088777777777777777777777777777777777777777777777777777777777700000008877\n"
    "77000000000000000000000000000000000000000000000000000000000000000000000000008877\n"
    "77000000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF0000000008877\n"
    "77778800000000000000000000000000000000000000000000000000000000000000000088888877\n"
    "77777700000000000000000000000000000000000000000000000000000000000000000088777777\n"
    "77777700000000000000000000000000000000000000000000000000000000000000000088777777\n"
    "77777700000000000000000000000000000000000000000000000000000000000000000088777777\n"
    "77777700000000000000000000000000000000000000000000000000000000000000000088777777\n"
    "77777700000000000000000000000000000000000000000000000000000000000000000088777777\n"
    "77777700000000000000000000000000000000000000000000000000000000000000000088777777\n"
    "77777700000000000000000000000000000000000000000000000000000000000000000088777777\n"
    "77777700000000000000000000000000000000000000000000000000000000000000000088777777\n"
    "77777700000000000000000000000000000000000000000000000000000000000000000088777777\n"
    "77777700000000000000000000000000000000000000000000000000000000000000000088777777\n"
    "77777700000000000000000000000000000000000000000000000000000000000000000088777777\n"
    "77777700000000000000000000000000000000000000000000000000000000000000000088777777\n"
    "77777700000000000000000000000000000000000000000000000000000000000000000088777777\n"
    "77000000000EEEEEEEEEFFFFFFFFFFFFFFFFEEEEEEFFFFFFFFFFFEEEEFFFFFFFFFF0000000007777\n"
    "77000000000000000000000000000000000000000000000000000000000000000000000000008877\n"
    "77000000088888888888888888888888888888888888888888888888888888888888800000008877\n"
    "77000000088777777777777777777777777777777777777777777777777777777777700000008877\n"
    "77778888888777777777777777777777777777777777777777777777777777777777777888888877\n";

// Paper of the same cells. Together with the ink map it gives a cell's attribute, paper * 16 +
// ink: a panel cell with paper 7 and ink 0 is 0x70, a shadow with paper 0 and ink 8 is 0x08. In
// rows 6 and 21 the zeros from column 12 to 67 are the banner and the status line, which stand on
// black inside the light frame.
const char* const kMainBackground =
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n"
    "00777777700000000000000000000000000000000000000000000000000000000000077777770000\n"
    "00777777700000000000000000000000000000000000000000000000000000000000077777770000\n"
    "00777777777777777777777777777777777777777777777777777777777777777777777777770000\n"
    "00777777777000000000000000000000000000000000000000000000000000000007777777770000\n"
    "00000077777777777777777777777777777777777777777777777777777777777777777700000000\n"
    "00000077777777777777777777777777777777777777777777777777777777777777777700000000\n"
    "00000077777777777777777777777777777777777777777777777777777777777777777700000000\n"
    "00000077777777777777777777777777777777777777777777777777777777777777777700000000\n"
    "00000077777777777777777777777777777777777777777777777777777777777777777700000000\n"
    "00000077777777777777777777777777777777777777777777777777777777777777777700000000\n"
    "00000077777777777777777777777777777777777777777777777777777777777777777700000000\n"
    "00000077777777777777777777777777777777777777777777777777777777777777777700000000\n"
    "00000077777777777777777777777777777777777777777777777777777777777777777700000000\n"
    "00000077777777777777777777777777777777777777777777777777777777777777777700000000\n"
    "00000077777777777777777777777777777777777777777777777777777777777777777700000000\n"
    "00000077777777777777777777777777777777777777777777777777777777777777777700000000\n"
    "00000077777777777777777777777777777777777777777777777777777777777777777700000000\n"
    "00000077777777777777777777777777777777777777777777777777777777777777777700000000\n"
    "00777777777000000000000000000000000000000000000000000000000000000007777777770000\n"
    "00777777777777777777777777777777777777777777777777777777777777777777777777770000\n"
    "00777777700000000000000000000000000000000000000000000000000000000000077777770000\n"
    "00777777700000000000000000000000000000000000000000000000000000000000077777770000\n"
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000\n";

// Row n of a screen is entry n - 1. The new line that ends the last row adds no empty entry, so a
// full screen gives 25.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compares two screens row by row, so that a failure names the rows that differ.
void ExpectRows(const std::string& seen, const std::string& expected, int firstRow = 1) {
  const std::vector<std::string> a = Lines(seen), b = Lines(expected);
  // Keeps b[i] in range below. A failure here leaves only this helper, and the test that called it
  // goes on.
  ASSERT_EQ(a.size(), b.size());
  // Callers that pass 2 leave out the menu bar's row, which is blank in the expected screen.
  for (std::size_t i = static_cast<std::size_t>(firstRow - 1); i < a.size(); ++i)
    EXPECT_EQ(a[i], b[i]) << "row " << i + 1;
}

class StartUpTest : public ProgramTest {
 protected:
  // The result of Run is not looked at, because a start may also end the program, as it does for a
  // clock year before 1583. Tests judge by App, the final screen and the end status.
  void StartProgram() {
    Run([&] { StartUp(Ui); });
  }
};

TEST_F(StartUpTest, MainScreenAsDrawnWithItsColours) {
  // StartUp is not run here, so the dates and the scheme it would work out are set by hand. No
  // file has been looked for either, and the status line says so.
  Ui.App.StartDate = "12-06-1996";
  Ui.App.EndDate = "01-05-1997";
  LoadColorScheme(Ui, 1);
  ASSERT_TRUE(Run([&] { DrawMainScreen(Ui); }));
  ExpectRows(ScreenNow(), kMainScreen);
  ExpectRows(platform::ForegroundMap(Machine.Screen), kMainForeground);
  ExpectRows(platform::BackgroundMap(Machine.Screen), kMainBackground);
}

TEST_F(StartUpTest, StatusLineForNoneOneAndSeveralDataFiles) {
  // A single file is selected by itself. With none or several the selection stays empty, and the
  // status line and FileCount tell the two apart. The dates are the same in all three, since the
  // clock does not change.
  const struct {
    std::vector<std::string> Files;
    const char* Selected;
    const char* StatusLine;
  } cases[] = {
      {{}, "", "▓▓┌───┤ ├─┤    File:No files        Start:06Dec96    End:05Jan97   ├─┤ ├───┐▓▓▓▓"},
      {{"ONLY.KXD"},
       "ONLY.KXD",
       "▓▓┌───┤ ├─┤    File:ONLY.KXD        Start:06Dec96    End:05Jan97   ├─┤ ├───┐▓▓▓▓"},
      {{"B.KXD", "A.KXD", "C.KXD"},
       "",
       "▓▓┌───┤ ├─┤    File:No selection    Start:06Dec96    End:05Jan97   ├─┤ ├───┐▓▓▓▓"},
  };
  for (const auto& c : cases) {
    // Files of the case before would otherwise be counted again.
    std::filesystem::remove_all(DriveRoot / "KRONALYX");
    for (const auto& name : c.Files) AddRawDataFile(name, "");
    Ui.App = AppState{};
    StartProgram();
    std::string expected = kMainScreen;
    // The first match is row 21, since the corner in row 3 has five dashes before its edge.
    // Positions count UTF-8 bytes and not columns, so the row is cut at its new line rather than
    // after 80 characters.
    const std::size_t row21 = expected.find("▓▓┌───┤");
    expected.replace(row21, expected.find('\n', row21) - row21, c.StatusLine);
    SCOPED_TRACE(std::to_string(c.Files.size()) + " files");
    ExpectRows(FinalScreen(), expected, 2);
    EXPECT_EQ(Ui.App.SelectedFile, c.Selected);
    EXPECT_EQ(Ui.App.FileCount, static_cast<int>(c.Files.size()));
  }
}

TEST_F(StartUpTest, DefaultPeriodEndsTodayAndStartsThirtyDaysBefore) {
  // The first case crosses a new year: 25 days from 12-06 to 12-31 and 5 more. The other two cross
  // a leap February: 02-14 to 02-29 is 15 days and 03-15 is 15 more. 2000 is a leap year although
  // it ends a century; without its 29th the start would be 01-30.
  const struct {
    const char* Today;
    const char* Start;
    const char* ShortStart;
    const char* ShortEnd;
    int CalendarDay;
  } cases[] = {
      {"01-05-1997", "12-06-1996", "06Dec96", "05Jan97", 5},
      {"03-15-1996", "02-14-1996", "14Feb96", "15Mar96", 15},
      {"03-01-2000", "01-31-2000", "31Jan00", "01Mar00", 1},
  };
  for (const auto& c : cases) {
    Ui.App = AppState{};
    Machine.Today = c.Today;
    StartProgram();
    EXPECT_EQ(Ui.App.StartDate, c.Start) << c.Today;
    EXPECT_EQ(Ui.App.EndDate, c.Today);
    EXPECT_EQ(Ui.App.CalendarDay, c.CalendarDay);
    // A date takes seven columns. The blanks checked with it reach to "End:" at column 54, and for
    // the end date to the frame at column 68, so that nothing else stands there.
    EXPECT_EQ(platform::ScreenSpan(Machine.FinalScreen, 21, 43, 11),
              std::string(c.ShortStart) + "    ");
    EXPECT_EQ(platform::ScreenSpan(Machine.FinalScreen, 21, 58, 10),
              std::string(c.ShortEnd) + "   ");
  }
}

TEST_F(StartUpTest, DisplayByteChoosesTheScheme) {
  // Attributes (background * 16 + foreground) of one cell of each part of the screen.
  const struct {
    // One cell stands for each part. The two schemes swap the panel: light on dark, 0x07, in
    // monochrome and dark on light, 0x70, in colour. The status line goes the other way, its label
    // 0x7E, ink 14 on paper 7, against 0x0E.
    const char* Part;
    int Row, Column;
    int Mono, Colour;
  } cells[] = {
      {"background", 2, 1, 0x70, 0x07},  {"frame", 3, 3, 0x07, 0x70},
      {"panel text", 8, 12, 0x07, 0x70}, {"banner", 6, 12, 0x7E, 0x0F},
      {"label", 21, 16, 0x7E, 0x0E},     {"value", 21, 21, 0x7E, 0x0F},
      {"shadow", 25, 5, 0x70, 0x08},
  };
  // Of these bytes 0xB4 alone gives monochrome. 0xB5 differs from it in one bit and still gives
  // colour, so the whole byte counts, and zero falls to colour too.
  const struct {
    std::uint8_t Byte;
    bool Colour;
  } displays[] = {{0xB4, false}, {0xD4, true}, {0x00, true}, {0xB5, true}};
  for (const auto& display : displays) {
    Ui.App = AppState{};
    Machine.DisplayPortByte = display.Byte;
    StartProgram();
    EXPECT_EQ(Ui.App.IsColor, display.Colour ? 1 : 0) << int{display.Byte};
    for (const auto& cell : cells)
      EXPECT_EQ(Machine.FinalScreen.At(cell.Row, cell.Column).Attr,
                display.Colour ? cell.Colour : cell.Mono)
          << cell.Part << " on display byte " << int{display.Byte};
  }
  EXPECT_TRUE(Machine.TextModeSet);
}

TEST_F(StartUpTest, MonochromeSchemeAndUnknownFlags) {
  LoadColorScheme(Ui, 0);
  // A copy, because the next LoadColorScheme overwrites the scheme in App.
  const ColorScheme mono = Ui.App.Colors;
  EXPECT_EQ((std::vector<int>{mono.Ink, mono.Paper, mono.BrightInk, mono.SelectPaper,
                              mono.AccentInk, mono.LabelInk, mono.ShadowInk}),
            (std::vector<int>{7, 0, 14, 7, 7, 14, 0}));
  // Flags other than 0 and 1 fall back to monochrome. BrightInk is enough to tell, being 14 there
  // and 15 in colour.
  for (int flag : {2, -1}) {
    LoadColorScheme(Ui, flag);
    EXPECT_EQ(Ui.App.Colors.BrightInk, 14) << flag;
  }
  LoadColorScheme(Ui, 1);
  const ColorScheme colour = Ui.App.Colors;
  EXPECT_EQ((std::vector<int>{colour.Ink, colour.Paper, colour.BrightInk, colour.SelectPaper,
                              colour.AccentInk, colour.LabelInk, colour.ShadowInk}),
            (std::vector<int>{0, 7, 15, 9, 4, 14, 8}));
}

TEST_F(StartUpTest, TitlePanelLeavesNormalColoursAndNoScroll) {
  LoadColorScheme(Ui, 1);
  // The shade under the panel has to be in place before DrawTitlePanel, which is called alone
  // here, so the test lays it itself over rows 2 to 25.
  SetInverseColors(Ui);
  for (int row = 2; row <= 25; ++row) {
    Ui.Pc.SetCursor(row, 1);
    Ui.Pc.WriteText(std::string(80, '\xB2'));
  }
  // Row 2 of the main screen is shade from edge to edge. Byte 0xB2 in code page 437 is the same
  // character.
  const std::string shadeRow = Lines(kMainScreen)[1];
  // A scroll would have moved the shade up and left row 25 blank.
  EXPECT_EQ(Lines(ScreenNow())[24], shadeRow);  // filling row 25 did not scroll
  DrawTitlePanel(Ui);
  // Ink 0 on paper 7 are the normal colours of scheme 1, and the panel has to hand them back after
  // its banner and labels, or later texts would come out in its last colours.
  EXPECT_EQ(Ui.Pc.Machine.Text.Foreground(), 0);
  EXPECT_EQ(Ui.Pc.Machine.Text.Background(), 7);
  // Row 25 now carries the shadow of the two lower corner pieces. Row 2 is still plain shade; had
  // drawing the panel scrolled the screen, the corner tops of row 3 would stand there.
  EXPECT_EQ(Lines(ScreenNow())[24], Lines(kMainScreen)[24]);
  EXPECT_EQ(Lines(ScreenNow())[1], shadeRow);
}

TEST_F(StartUpTest, YearBefore1583FromTheClockEndsTheProgram) {
  // The last day of the year before the first one accepted.
  Machine.Today = "12-31-1582";
  StartProgram();
  EXPECT_TRUE(HasEnded);
  EXPECT_EQ(EndStatus, 1);
  EXPECT_EQ(EndLine, "Date2Julian: Year is less than 1583");
  // The date fails before the text mode is set, so the program ends with a message and status 1
  // and no mode change.
  EXPECT_FALSE(Machine.TextModeSet);
}

TEST_F(StartUpTest, DriveThatNamesNoDirectoryRunsWithNoFilesAndCreatesNothing) {
  for (const char* kind : {"missing", "file"}) {
    // Cleared at each pass, so that the first kind finds nothing at the path and the second a
    // plain file.
    const auto root = DriveRoot / "elsewhere";
    std::filesystem::remove_all(root);
    if (std::string(kind) == "file") std::ofstream(root) << "not a directory";
    // A machine and a session of their own, since those of the fixture work on DriveRoot itself.
    platform::ScriptedMachine other(root);
    dialogs::Session elsewhere(other);
    Run([&] { StartUp(elsewhere); });
    // "No files" and the eight blanks after it fill columns 21 to 36, right up to "Start:".
    EXPECT_EQ(platform::ScreenSpan(other.FinalScreen, 21, 21, 16), "No files        ") << kind;
    EXPECT_EQ(elsewhere.App.FileCount, 0);
    // The missing directory must not have been made, and the plain file must still be there.
    EXPECT_EQ(std::filesystem::exists(root), std::string(kind) == "file") << kind;
  }
}

TEST_F(StartUpTest, FlushKeyboardDiscardsTypeAhead) {
  ASSERT_TRUE(Run([&] { FlushKeyboard(Ui); }));  // nothing typed: returns at once
  Machine.TypeAhead("a");
  // An extended key is two characters, the first of them zero. The length has to be given, or the
  // string would end at that zero and be empty.
  Machine.TypeAhead(std::string("\0;", 2));
  Machine.TypeAhead("\r");
  ASSERT_TRUE(Run([&] { FlushKeyboard(Ui); }));
  // An empty keystroke means that no key is waiting: the plain key, the extended one and Enter are
  // all gone.
  EXPECT_EQ(Ui.Pc.ReadKeystroke(), "");
}

}  // namespace
}  // namespace kx::testing
