/*
 * Runs the whole program against a scripted machine. A test queues keys, mouse positions and
 * callbacks, then RunProgram starts the program, which works through them in order until it ends
 * or the script runs out. Callbacks queued with Then see the live screen at their place in the
 * script, while FinalScreen holds what was left at the end. Many tests keep the main screen before
 * the first input and compare it with the final one, which shows whether a window put back what it
 * covered. Loops run the program several times in one fixture, so a round must undo state that
 * would mislead the next.
 */
#include "shell/command_loop.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/app_state.h"
#include "platform/pc.h"
#include "shell/commands.h"
#include "shell/startup.h"
#include "support/keystrokes.h"
#include "support/program_test.h"
#include "toolkit/menu.h"
#include "unit/shell_screen.h"

namespace kx::testing {
namespace {

using Script = std::function<void(platform::ScriptedMachine&)>;

// Alt held while a letter is typed, as a PC reports Alt+letter; Alt stays down a little
// after the letter, as a person's does.
void AltLetter(platform::ScriptedMachine& m, char scan) {
  m.AltDown();
  m.Key(Extended(scan));
  m.AltDown();
  m.AltUp();
}
// Keyboard scan codes of F and H: Alt+letter arrives as an extended key that carries the scan
// code, not the character.
constexpr char kAltF = 33, kAltH = 35;

// Waits until the program has looked at the mouse a few times: a dialog that flushes the
// keyboard first is then past its flush and reading input.
void Settle(platform::ScriptedMachine& m) { m.MouseAt(25, 80, 0); }

// Press on a title, drag to a row of its pull-down and let go there. The press is held long
// enough for the bar to open the pull-down.
Script Drag(int titleColumn, int row, int column) {
  // Captures by value, because the script is run after Drag has returned. Drag(23, 3, 25) presses
  // on Help in row 1, moves to row 3 with the button still down and lets go there, which makes the
  // choice.
  return [=](platform::ScriptedMachine& m) {
    m.MouseAt(1, titleColumn, 1);
    m.MouseAt(1, titleColumn, 1);
    m.MouseAt(row, column, 1);
    m.MouseAt(row, column, 0);
  };
}

class CommandLoopTest : public ProgramTest {
 protected:
  // Runs the program from its start; returns when it ended or the script ran out.
  void RunProgram() { Run(StartUp); }
  // Keeps the screen as the program first shows it, before any input.
  void KeepMainScreen() {
    // Must be queued before the first key or mouse event of a test; the copy is made only when the
    // running program reaches this step.
    Machine.Then([this] { MainScreen = Machine.Screen; });
  }
  // Reads the live screen, so it is meant for callbacks inside the script; FinalSpan is its
  // counterpart for checks after the run.
  std::string Span(int row, int column, int width) const {
    return platform::ScreenSpan(Machine.Screen, row, column, width);
  }
  std::string FinalSpan(int row, int column, int width) const {
    return platform::ScreenSpan(Machine.FinalScreen, row, column, width);
  }
  void ExpectOnScreen(int row, int column, std::string text, std::string what) {
    // The check is queued, not made here, so text and what are copied to outlive the call. The
    // width is counted in characters: a box-drawing character fills one cell but takes three bytes
    // in UTF-8.
    Machine.Then([=, this] {
      EXPECT_EQ(Span(row, column, static_cast<int>(Utf8Length(text))), text) << what;
    });
  }
  static std::size_t Utf8Length(const std::string& text) {
    std::size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the bytes C3 A9 count as
    // one character.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
  }
  bool FinalIsMainScreen() const { return Machine.FinalScreen.Cells == MainScreen.Cells; }
  // Compares the text of the rows, not their colours, and leaves out one row that the test expects
  // to change and checks by itself.
  bool FinalMatchesMainScreenBut(int skippedRow) const {
    for (int row = 1; row <= 25; ++row)
      if (row != skippedRow &&
          platform::ScreenRow(Machine.FinalScreen, row) != platform::ScreenRow(MainScreen, row))
        return false;
    return true;
  }

  // Filled during a run by the callback from KeepMainScreen; comparing with it means something
  // only in tests that queued that call.
  platform::ScreenMemory MainScreen;
};

TEST_F(CommandLoopTest, MenuBarStandsOnRowOneInTheNormalMenuColours) {
  KeepMainScreen();
  RunProgram();
  // The titles start at columns 3, 9, 17 and 23, which is where the drags in the other tests
  // press. The 26 characters and 54 blanks make up the 80 columns.
  EXPECT_EQ(platform::ScreenRow(MainScreen, 1),
            "  File  Report  Date  Help" + std::string(54, ' '));
  for (int column = 1; column <= 80; ++column)
    EXPECT_EQ(MainScreen.At(1, column).Attr, 0x70) << "column " << column;
  // The pointer is visible at 0 and hidden below 0, as with the counter of a DOS mouse driver.
  EXPECT_EQ(Machine.PointerCounter, 0) << "the pointer shows";
}

// Open File with Alt+F: its first item is highlighted, the others show their access letters.
TEST_F(CommandLoopTest, MenuColoursFollowTheDisplay) {
  // The low half of an attribute is the letter's colour and the high half its background. Both
  // displays keep background 7 for access letters and 0 for the highlight; only the letter colours
  // differ.
  const struct {
    std::uint8_t PortByte;
    int Access, Highlight, HighlightAccess;
  } displays[] = {{0xD4, 0x74, 0x0F, 0x0C}, {0xB4, 0x7F, 0x07, 0x0F}};
  for (const auto& display : displays) {
    Machine.DisplayPortByte = display.PortByte;
    AltLetter(Machine, kAltF);
    // Capturing display by reference is sound because RunProgram consumes this callback within the
    // same round of the loop.
    Machine.Then([&] {
      const auto attr = [&](int row, int column) { return Machine.Screen.At(row, column).Attr; };
      EXPECT_EQ(attr(3, 3), display.HighlightAccess) << "S of the highlighted item";
      EXPECT_EQ(attr(3, 4), display.Highlight);
      EXPECT_EQ(attr(4, 3), display.Access) << "D of Delete";
      EXPECT_EQ(attr(4, 4), 0x70);
      // Row 5 holds the separator, so Exit, the third command, stands on row 6. Its access letter
      // is its second, hence column 4.
      EXPECT_EQ(attr(6, 4), display.Access) << "x of Exit";
    });
    Machine.Key(kEscape);
    RunProgram();
    EXPECT_FALSE(HasEnded);
  }
}

// Each command by its function key and by the menu: it shows its window once, and when that
// closes the main screen is back as it was.
TEST_F(CommandLoopTest, FunctionKeysAndMenuChoicesReachTheSameCommand) {
  // With two files start-up selects neither, so the status line begins without a name and the
  // chooser has a choice to offer.
  AddDataFile("WP.KXD", {});
  AddDataFile("GAME.KXD", {});
  // Shows is text expected at Row and Column while the window is open, and Close is the key that
  // ends it. Enter and Escape are both used on Help and About, since either closes them.
  const struct {
    const char* Name;
    Script Choose;
    int Row, Column;
    std::string Shows;
    std::string Close;
  } cases[] = {
      {"F1", [](auto& m) { m.Key(FunctionKey(1)); }, 4, 8, "Kronalyx  Help", kEscape},
      {"Alt+H Enter",
       [](auto& m) {
         AltLetter(m, kAltH);
         m.Key(kEnter);
       },
       4, 8, "Kronalyx  Help", kEscape},
      {"Alt+H h",
       [](auto& m) {
         AltLetter(m, kAltH);
         m.Key("h");
       },
       4, 8, "Kronalyx  Help", kEnter},
      {"drag to Help F1", Drag(23, 3, 25), 4, 8, "Kronalyx  Help", kEscape},
      {"F6", [](auto& m) { m.Key(FunctionKey(6)); }, 10, 17, "If you find this program useful,",
       kEnter},
      {"Alt+H Down Enter",
       [](auto& m) {
         AltLetter(m, kAltH);
         m.Keys({kDown, kEnter});
       },
       10, 17, "If you find this program useful,", kEscape},
      {"drag to About F6", Drag(23, 5, 25), 10, 17, "If you find this program useful,", kEscape},
      {"F4", [](auto& m) { m.Key(FunctionKey(4)); }, 10, 35, "Data  File", kEnter},
      {"Alt+F s",
       [](auto& m) {
         AltLetter(m, kAltF);
         m.Key("s");
       },
       10, 35, "Data  File", kEnter},
      {"F2", [](auto& m) { m.Key(FunctionKey(2)); }, 9, 30, " Su Mo Tu We Th Fr Sa", kEnter},
      {"F3", [](auto& m) { m.Key(FunctionKey(3)); }, 9, 30, " Su Mo Tu We Th Fr Sa", kEnter},
      {"drag to Set End Date", Drag(17, 4, 18), 9, 30, " Su Mo Tu We Th Fr Sa", kEnter},
  };
  for (const auto& c : cases) {
    KeepMainScreen();
    c.Choose(Machine);
    // A dialog may flush the keyboard as it opens. Close has to be typed after that, or it would
    // be thrown away and the window would stay up.
    Settle(Machine);
    ExpectOnScreen(c.Row, c.Column, c.Shows, c.Name);
    Machine.Key(c.Close);
    RunProgram();
    EXPECT_FALSE(HasEnded) << c.Name;
    // Only the chooser changes the status line: Enter selects the first name.
    if (c.Shows == "Data  File") {
      // GAME.KXD sorts before WP.KXD and so is the first name. The blanks up to 16 columns show
      // that nothing of the earlier text is left behind it.
      EXPECT_EQ(FinalSpan(21, 21, 16), "GAME.KXD        ") << c.Name;
      EXPECT_TRUE(FinalMatchesMainScreenBut(21)) << c.Name << "\n" << FinalScreen();
      // Keeps this choice from carrying over into the next case, which expects to begin with
      // nothing selected.
      App().SelectedFile.clear();
      continue;
    }
    EXPECT_TRUE(FinalIsMainScreen()) << c.Name << "\n" << FinalScreen();
  }
}

// The reports need a file: with the only one selected, each opens its box once.
TEST_F(CommandLoopTest, ReportCommandsByKeyAndByMenu) {
  // Start-up selects the only file. The record lies between the default dates, 06Dec96 and
  // 05Jan97, so the reports have an hour and a half of use to show.
  AddDataFile("WP.KXD", {Use("01-01-1997 10:00", "01-01-1997 11:30")});
  const struct {
    const char* Name;
    Script Choose;
    std::string Shows;
    std::string Close;
  } cases[] = {
      {"F7", [](auto& m) { m.Key(FunctionKey(7)); }, "Total time = ", kEnter},
      {"Alt+R s",
       [](auto& m) {
         // 19 is the scan code of R, for the Report menu.
         AltLetter(m, 19);
         m.Key("s");
       },
       "Total time = ", kEnter},
      {"F8", [](auto& m) { m.Key(FunctionKey(8)); }, "Hrs:Min", kEnter},
      {"drag to Detailed Report", Drag(10, 4, 12), "Hrs:Min", kEnter},
      {"F9", [](auto& m) { m.Key(FunctionKey(9)); }, "Hit enter to print", kEscape},
      {"Alt+R p",
       [](auto& m) {
         AltLetter(m, 19);
         m.Key("p");
       },
       "Hit enter to print", kEscape},
  };
  for (const auto& c : cases) {
    KeepMainScreen();
    c.Choose(Machine);
    Settle(Machine);
    // Looks for the text anywhere on the screen, so these cases don't depend on where the report
    // boxes stand.
    Machine.Then([&] {
      EXPECT_NE(ScreenNow().find(c.Shows), std::string::npos) << c.Name << "\n" << ScreenNow();
    });
    Machine.Key(c.Close);
    RunProgram();
    EXPECT_FALSE(HasEnded) << c.Name;
    EXPECT_TRUE(FinalIsMainScreen()) << c.Name << "\n" << FinalScreen();
  }
  // The print box was opened twice but left with Escape both times, so nothing may have reached
  // the printer.
  EXPECT_TRUE(Machine.Printed.empty());
}

TEST_F(CommandLoopTest, ExitByF10AndByTheMenuEndsWithTheFarewell) {
  const struct {
    const char* Name;
    Script Choose;
  } routes[] = {
      {"F10", [](auto& m) { m.Key(FunctionKey(10)); }},
      {"Alt+F x",
       [](auto& m) {
         AltLetter(m, kAltF);
         m.Key("x");
       }},
      {"Alt+F Down Down Enter",
       [](auto& m) {
         AltLetter(m, kAltF);
         // Two steps down lead from Select past Delete to Exit: the highlight jumps over the
         // separator, which would otherwise need a third.
         m.Keys({kDown, kDown, kEnter});
       }},
      {"drag to Exit F10", Drag(3, 6, 5)},
  };
  for (const auto& route : routes) {
    // The previous route left this true. Without the reset, a route that failed to end the program
    // would still pass the check below.
    HasEnded = false;
    route.Choose(Machine);
    RunProgram();
    ASSERT_TRUE(HasEnded) << route.Name;
    EXPECT_EQ(EndStatus, 0) << route.Name;
    EXPECT_EQ(EndLine, "Thanks for using Kronalyx.") << route.Name;
    EXPECT_EQ(WithoutTrailingBlanks(FinalScreen()), Golden(R"(

  Thanks for using Kronalyx.























)")) << route.Name;
    // The text can't tell a cleared screen from blanks on a coloured ground, so the background is
    // compared as well: 25 lines of 80 zeros, where 0 is black.
    EXPECT_EQ(platform::BackgroundMap(Machine.FinalScreen), [] {
      std::string map;
      for (int row = 0; row < 25; ++row) map += std::string(80, '0') + "\n";
      return map;
    }()) << route.Name;
    EXPECT_EQ(Machine.FinalScreen.At(2, 3).Attr, 0x07) << route.Name;
    EXPECT_LT(Machine.PointerCounter, 0) << route.Name << ": the pointer is hidden";
  }
}

// The bar is built from the one table: each command's key picks its own line, and the key its
// text names is the key it is bound to.
TEST_F(CommandLoopTest, EachShortcutChoosesTheLineThatNamesIt) {
  // Only the bar is set up, not the program, so the loop can follow a key through the menu code
  // without a command being run.
  SetUpMenuBar();
  int bound = 0;
  for (const MenuCommand& command : MenuCommands()) {
    if (command.Shortcut.IsNone()) continue;
    ++bound;
    // F1 to F10 have the extended codes 59 to 68, so 59 gives 1 and 68 gives 10.
    const int number = command.Shortcut.Byte() - 58;
    const std::string name = " F" + std::to_string(number);
    EXPECT_TRUE(command.Text.ends_with(name)) << command.Text;
    EXPECT_NE(command.Run, nullptr) << command.Text;
    // The key has to be waiting before PollMenu looks for it; PollMenu turns it into a pending
    // choice, which TakeMenuChoice then hands over as a menu and item pair.
    Machine.TypeAhead(FunctionKey(number));
    EXPECT_TRUE(PollMenu().ChoicePending) << command.Text;
    EXPECT_EQ(TakeMenuChoice(), (MenuChoice{command.Menu, command.Item})) << command.Text;
  }
  // Guards against a table without shortcuts, for which the loop would check nothing and still
  // pass.
  EXPECT_GT(bound, 0);
}

TEST_F(CommandLoopTest, SeparatorsAndUnknownPairsDoNothing) {
  // The only file is selected at start-up, so a pair that wrongly reached a command would have a
  // file to act on.
  AddDataFile("WP.KXD", {});
  KeepMainScreen();
  Machine.Then([&] {
    // {1, 3} and {4, 2} are the separators of File and Help. The others lie outside the table: a
    // zero or negative number, a fourth item in Report, a fifth menu.
    for (auto [menu, item] : {std::pair{1, 3}, {4, 2}, {0, 0}, {1, 0}, {2, 4}, {5, 1}, {-1, 1}})
      RunCommand(menu, item);
    EXPECT_EQ(Machine.Screen.Cells, MainScreen.Cells);
  });
  Drag(3, 5, 5)(Machine);  // let go on File's separator
  Drag(23, 4, 25)(Machine);
  RunProgram();
  EXPECT_FALSE(HasEnded);
  EXPECT_TRUE(FinalIsMainScreen()) << FinalScreen();
  EXPECT_TRUE(std::filesystem::exists(DataDirectory() / "WP.KXD"));
}

TEST_F(CommandLoopTest, CommandsThatNeedAFileDoNothingWithoutOne) {
  AddDataFile("WP.KXD", {});
  AddDataFile("GAME.KXD", {});  // two files: nothing is selected
  KeepMainScreen();
  // F5 is Delete and F7 to F9 are the reports. Delete is then tried by its menu route too, as both
  // routes must refuse.
  for (int key : {5, 7, 8, 9}) Machine.Key(FunctionKey(key));
  AltLetter(Machine, kAltF);
  Machine.Key("d");
  RunProgram();
  EXPECT_FALSE(HasEnded);
  EXPECT_TRUE(FinalIsMainScreen()) << FinalScreen();
  EXPECT_TRUE(Machine.Printed.empty());
}

TEST_F(CommandLoopTest, SelectDoesNothingWithoutFiles) {
  KeepMainScreen();
  // No closing key follows, so a chooser that opened would still be standing on the final screen.
  Machine.Key(FunctionKey(4));
  RunProgram();
  EXPECT_TRUE(FinalIsMainScreen()) << FinalScreen();
}

TEST_F(CommandLoopTest, KeysThatMeanNothingOnTheMainScreenChangeNothing) {
  AddDataFile("WP.KXD", {});
  KeepMainScreen();
  // The letters are access letters and count only while a pull-down is open. FunctionKey(0) lies
  // just below F1, and 133 is the extended code of F11, which has no command.
  Machine.Keys({"d", "D", "x", " ", kEnter, kEscape, kDown, Extended(72), Extended(73),
                FunctionKey(0), Extended(133)});
  RunProgram();
  EXPECT_FALSE(HasEnded);
  EXPECT_TRUE(FinalIsMainScreen()) << FinalScreen();
  EXPECT_EQ(App().SelectedFile, "WP.KXD");
  EXPECT_TRUE(std::filesystem::exists(DataDirectory() / "WP.KXD"));
}

TEST_F(CommandLoopTest, SetStartDateRewritesItsLabelAndValueOnly) {
  KeepMainScreen();
  Machine.Key(FunctionKey(2));
  // 75 is the extended code of the left arrow. It moves the calendar from 6 to 5 December, which
  // StartDate stores month first and the status line shows as 05Dec96.
  Machine.Keys({Extended(75), kEnter});  // one day back
  RunProgram();
  EXPECT_EQ(App().StartDate, "12-05-1996");
  EXPECT_EQ(FinalSpan(21, 37, 13), "Start:05Dec96");
  // "Start:" takes six columns from 37, so column 43 is the first character of the date.
  EXPECT_EQ(Machine.FinalScreen.At(21, 43).Attr, 0x0F);
  EXPECT_EQ(FinalSpan(21, 54, 11), "End:05Jan97");
  for (int row = 1; row <= 25; ++row) {
    if (row == 21) continue;
    EXPECT_EQ(platform::ScreenRow(Machine.FinalScreen, row), platform::ScreenRow(MainScreen, row))
        << "row " << row;
  }
}

class DeleteTest : public CommandLoopTest {
 protected:
  void SelectInScript(const std::string& name) {
    // Runs after start-up has made its own selection, which with two files is none. It changes the
    // state but draws nothing, so the status line keeps its old text until the program redraws it.
    Machine.Then([name] { App().SelectedFile = name; });
  }
  bool DataFileExists(const std::string& name) {
    return std::filesystem::exists(DataDirectory() / name);
  }
};

TEST_F(DeleteTest, ConfirmationBox) {
  AddDataFile("WP.KXD", {});
  Machine.Key(FunctionKey(5));
  Machine.Then([&] {
    EXPECT_EQ(WithoutTrailingBlanks(ScreenNow()), Golden(R"(
  File  Report  Date  Help
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓┌─────┐▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓┌─────┐▓▓▓▓
▓▓│ ┌─┐ │▒▒▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓│ ┌─┐ │▒▒▓▓
▓▓│ └─┤ ├────────────────────────────────────────────────────────────┤ ├─┘ │▒▒▓▓
▓▓└───┤ ├─┤      Kronalyx 2.00  -  Program Usage Time Reporter     ├─┤ ├───┘▒▒▓▓
▓▓▓▓▒▒│ │                                                            │ │▒▒▒▒▒▒▓▓
▓▓▓▓▓▓│ │  A program to time the usage of other programs.            │ │▒▒▓▓▓▓▓▓
▓▓▓▓▓▓│ │                                                            │ │▒▒▓▓▓▓▓▓
▓▓▓▓▓▓│ │  This program must be used in conjunction with K.COM to    │ │▒▒▓▓▓▓▓▓
▓▓▓▓▓▓│ │  moni╔═══════════════════════════════════════════╗         │ │▒▒▓▓▓▓▓▓
▓▓▓▓▓▓│ │  See ║ To delete WP.KXD you must hit the "D" key ║         │ │▒▒▓▓▓▓▓▓
▓▓▓▓▓▓│ │      ║ Any other key will abort                  ║         │ │▒▒▓▓▓▓▓▓
▓▓▓▓▓▓│ │  HOW ╚═══════════════════════════════════════════╝         │ │▒▒▓▓▓▓▓▓
▓▓▓▓▓▓│ │  (1) - Select data file to use.                            │ │▒▒▓▓▓▓▓▓
▓▓▓▓▓▓│ │  (2) - Select start and end dates for report.              │ │▒▒▓▓▓▓▓▓
▓▓▓▓▓▓│ │  (3) - Select type of report to generate.                  │ │▒▒▓▓▓▓▓▓
▓▓▓▓▓▓│ │                                                            │ │▒▒▓▓▓▓▓▓
▓▓▓▓▓▓│ │  Use <ALT>, arrow keys, and <ENTER> for menu system.       │ │▒▒▓▓▓▓▓▓
▓▓▓▓▓▓│ │                                                            │ │▒▒▓▓▓▓▓▓
▓▓┌───┤ ├─┤    File:WP.KXD          Start:06Dec96    End:05Jan97   ├─┤ ├───┐▓▓▓▓
▓▓│ ┌─┤ ├────────────────────────────────────────────────────────────┤ ├─┐ │▒▒▓▓
▓▓│ └─┘ │▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒│ └─┘ │▒▒▓▓
▓▓└─────┘▒▒▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓└─────┘▒▒▓▓
▓▓▓▓▒▒▒▒▒▒▒▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▒▒▒▒▒▒▒▓▓
)"));
    // The golden text carries no colours. The shadow needs this check most: on row 15, just under
    // the frame, the main screen's text stays readable and only its attribute changes.
    const auto attr = [&](int row, int column) { return Machine.Screen.At(row, column).Attr; };
    EXPECT_EQ(attr(11, 16), 0x74);  // frame
    EXPECT_EQ(attr(12, 18), 0x70);  // the text in Ink on the window's background
    EXPECT_EQ(attr(13, 41), 0x70);
    EXPECT_EQ(attr(15, 40), 0x08);  // shadow
  });
  Machine.Key(kEscape);
  RunProgram();
}

TEST_F(DeleteTest, DAndLowerCaseDDeleteRescanAndShowNoSelection) {
  for (const std::string key : {"d", "D"}) {
    AddDataFile("WP.KXD", {});
    AddDataFile("GAME.KXD", {});
    KeepMainScreen();
    // The main screen was kept one step earlier, while nothing was selected.
    SelectInScript("WP.KXD");
    Machine.Key(FunctionKey(5));
    Machine.Key(key);
    RunProgram();
    EXPECT_FALSE(DataFileExists("WP.KXD")) << key;
    EXPECT_TRUE(DataFileExists("GAME.KXD")) << key;
    EXPECT_EQ(App().FileCount, 1) << key;
    // Start-up selects a file that stands alone, but the scan after a deletion must not.
    EXPECT_EQ(App().SelectedFile, "") << "even with one file left: " << key;
    EXPECT_EQ(FinalSpan(21, 21, 16), "No selection    ") << key;
    EXPECT_EQ(Machine.FinalScreen.At(21, 21).Attr, 0x0F) << key;
    EXPECT_TRUE(FinalMatchesMainScreenBut(21)) << key << ": the box is closed";
    // WP.KXD is already deleted, so this leaves an empty directory for the second key.
    std::filesystem::remove(DataDirectory() / "GAME.KXD");
  }
}

TEST_F(DeleteTest, TheLastFileToo) {
  AddDataFile("WP.KXD", {});
  Machine.Keys({FunctionKey(5), "d"});
  RunProgram();
  EXPECT_FALSE(DataFileExists("WP.KXD"));
  EXPECT_EQ(App().FileCount, 0);
  EXPECT_EQ(FinalSpan(21, 21, 12), "No selection");
}

TEST_F(DeleteTest, EveryOtherKeyDeletesNothing) {
  AddDataFile("WP.KXD", {});
  // Several of these mean something on the main screen: F10 would end the program there, but here
  // the box takes it as a refusal. Alt+D and Ctrl+D use the D key without giving the character d.
  for (const std::string& key :
       std::vector<std::string>{kEnter, kEscape, FunctionKey(5), FunctionKey(10), "x", " ", kDown,
                                Extended(32) /* Alt+D */, "\x04" /* Ctrl+D */}) {
    KeepMainScreen();
    Machine.Keys({FunctionKey(5), key});
    RunProgram();
    EXPECT_FALSE(HasEnded);
    EXPECT_TRUE(DataFileExists("WP.KXD"));
    EXPECT_EQ(App().SelectedFile, "WP.KXD");
    EXPECT_TRUE(FinalIsMainScreen()) << FinalScreen();
  }
}

TEST_F(DeleteTest, AVanishedFileGoesToTheErrorBoxAndEnterTriesAgain) {
  AddDataFile("WP.KXD", {});
  KeepMainScreen();
  Machine.Key(FunctionKey(5));
  // The file goes while the confirmation box is open, so the command has already started and the
  // deletion itself is what fails.
  Machine.Then([&] { std::filesystem::remove(DataDirectory() / "WP.KXD"); });
  Machine.Key("d");
  ExpectOnScreen(11, 18, " ** An unknown error has occurred ** ", "the box");
  Machine.Key(kEnter);
  ExpectOnScreen(11, 18, " ** An unknown error has occurred ** ", "the box again");
  // The first Enter tried again with the file still gone and brought the box back. With the file
  // restored, the second Enter deletes it and the command finishes as usual.
  Machine.Then([&] { AddDataFile("WP.KXD", {}); });
  Machine.Key(kEnter);
  RunProgram();
  EXPECT_FALSE(HasEnded);
  EXPECT_FALSE(DataFileExists("WP.KXD"));
  EXPECT_EQ(FinalSpan(21, 21, 12), "No selection");
  EXPECT_TRUE(FinalMatchesMainScreenBut(21)) << "both boxes are closed\n" << FinalScreen();
}

TEST_F(DeleteTest, EscapeInTheErrorBoxEndsTheProgram) {
  AddDataFile("WP.KXD", {});
  Machine.Key(FunctionKey(5));
  Machine.Then([&] { std::filesystem::remove(DataDirectory() / "WP.KXD"); });
  Machine.Keys({"d", kEscape});
  RunProgram();
  ASSERT_TRUE(HasEnded);
  // Status 1 sets this ending apart from a normal exit, which gives 0.
  EXPECT_EQ(EndStatus, 1);
  EXPECT_EQ(EndLine, "** An unknown error has occurred **");
}

TEST_F(DeleteTest, AReadOnlyDirectoryGoesToTheErrorBox) {
  AddDataFile("WP.KXD", {});
  // Removing a file takes write permission on its directory, not on the file, so this is enough to
  // make the deletion fail.
  std::filesystem::permissions(DataDirectory(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  // Root may delete in a read-only directory.
  RunAsUnprivilegedUser([&] {
    Machine.Keys({FunctionKey(5), "d"});
    ExpectOnScreen(11, 18, " ** An unknown error has occurred ** ", "the box");
    Machine.Key(kEscape);
    RunProgram();
    EXPECT_TRUE(HasEnded);
  });
  // Given back before the test ends, since the directory's files could not be removed without it.
  std::filesystem::permissions(DataDirectory(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  EXPECT_TRUE(DataFileExists("WP.KXD"));
}

}  // namespace
}  // namespace kx::testing
