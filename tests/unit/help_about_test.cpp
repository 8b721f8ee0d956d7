/*
 * Runs ShowHelp and ShowAbout on a scripted machine and checks what they leave in screen memory. A
 * test first queues keys, clicks and Machine.Then checks, and then calls Run, which opens the
 * window and plays that script against it, so the checks see the screen as it stands between two
 * inputs. Whole screens are compared as text with the golden pages below, and colours and single
 * cells by row and column. The tests take true from Run to mean that the window closed, and false
 * that the script ran out while it was still open.
 */
#include "shell/help_about.h"

#include <functional>
#include <string>

#include "dialogs/app_state.h"
#include "platform/pc.h"
#include "support/keystrokes.h"
#include "support/program_test.h"
#include "unit/shell_screen.h"

namespace kx::testing {
namespace {

// Rows and columns in the tests count from 1 and can be read off this text: the two blank lines
// are rows 1 and 2, the top border is row 3 and the left border column 2. The header, row 4, has
// the page digit in column 51, < OK > in 61 to 66 and the arrow pairs in 69-70 and 73-74. Moving
// anything here means changing the coordinates below too. The header also holds a date, so the
// match depends on the program showing 05Jan97.
const std::string kHelpPage1 = Golden(R"(


 ╔═══════════════════════════════╦═════════╦═════════════╦══════════════════╗
 ║     Kronalyx  Help            ║ 05Jan97 ║ Page 1 of 3 ║  < OK >  ↑↑  ↓↓  ║
 ╠═══════════════════════════════╩═════════╩═════════════╩══════════════════╣
 ║ To navigate through these Help screens, click on the arrows in the upper ║
 ║ right of the screen or use PgUp, PgDn, or the up & down arrows. To exit  ║
 ║ Help, click on < OK > or hit enter or Esc.                               ║
 ║                                                                          ║
 ║ Program overview: Kronalyx is a two program package that will            ║
 ║ enable you to keep date and time records of DOS program usage. The first ║
 ║ part of the package is a small program named K.COM. Specific             ║
 ║ instructions on how to use K.COM is included in the KRONALYX.DOC file    ║
 ║ that accompanies these programs. The program that you are now using      ║
 ║ reads date and time data that has been written to your C:\KRONALYX       ║
 ║ subdirectory by K.COM.                                                   ║
 ║                                                                          ║
 ║ Program usage: You can use the keyboard or a Microsoft compatible        ║
 ║ pointing device for program control. The Alt key activates the menu      ║
 ║ system. The menu can also be used with function keys. For example, F1    ║
 ║ will bring up these Help screens. The function key numbers are at the    ║
 ║ end of the menu selections.                                              ║
 ╚══════════════════════════════════════════════════════════════════════════╝


)");

// Row 18 of this page has arrow pairs inside its text, at columns 29-30 and 37-38. HelpColours
// relies on those positions.
const std::string kHelpPage2 = Golden(R"(


 ╔═══════════════════════════════╦═════════╦═════════════╦══════════════════╗
 ║     Kronalyx  Help            ║ 05Jan97 ║ Page 2 of 3 ║  < OK >  ↑↑  ↓↓  ║
 ╠═══════════════════════════════╩═════════╩═════════════╩══════════════════╣
 ║ Select file <F4>. If you have only one data file in C:\KRONALYX, that    ║
 ║ file is selected automatically. If you have more than one, then you must ║
 ║ select a file from the file box. Use up and down arrow keys or click on  ║
 ║ the arrow boxes or file name to move cursor. Hit enter or click on       ║
 ║ < OK > to select highlighted file.                                       ║
 ║                                                                          ║
 ║ Delete file <F5>. You must use the "D" key on the keyboard (no mouse) to ║
 ║ delete the currently selected file. Hit any other key to abort.          ║
 ║                                                                          ║
 ║ Select dates <F2> & <F3>. File searches will include all activity on and ║
 ║ between these dates. At program startup, the end date is set to today    ║
 ║ and the start date is set to 30 days before. The arrow keys move the day ║
 ║ around while PgUp, PgDn, ↑↑, and ↓↓ change the month. You can also click ║
 ║ on the calendar face to change the day. Hit enter or click on < OK >     ║
 ║ when finished.                                                           ║
 ║                                                                          ║
 ║                                                                          ║
 ╚══════════════════════════════════════════════════════════════════════════╝


)");

const std::string kHelpPage3 = Golden(R"(


 ╔═══════════════════════════════╦═════════╦═════════════╦══════════════════╗
 ║     Kronalyx  Help            ║ 05Jan97 ║ Page 3 of 3 ║  < OK >  ↑↑  ↓↓  ║
 ╠═══════════════════════════════╩═════════╩═════════════╩══════════════════╣
 ║ Simple total <F7>. Prints the total hours and minutes of program usage   ║
 ║ to the screen. No details are included.                                  ║
 ║                                                                          ║
 ║ Detailed report <F8>. Fills a text viewing box with details of program   ║
 ║ usage. Use PgUp, PgDn, up and down arrow keys, or click on arrow boxes   ║
 ║ to move through the data. Each click can show up to 10 more lines. Hit   ║
 ║ enter or click on < OK > to exit.                                        ║
 ║                                                                          ║
 ║ Detailed to printer <F9>. Sends a detailed report to the printer on      ║
 ║ LPT1:.                                                                   ║
 ║                                                                          ║
 ║ Exit program <F10>. Exit program back to DOS.                            ║
 ║                                                                          ║
 ║                                                                          ║
 ║  Kronalyx developers                                                     ║
 ║                       1 Example Street                                   ║
 ║                       Exampleton EX 00000                                ║
 ╚══════════════════════════════════════════════════════════════════════════╝


)");

// Seven blank lines put the top border on row 8. The divider is then row 16 and < OK > is on row
// 17, columns 36 to 41, where the about box tests click.
const std::string kAboutBox = Golden(R"(







              ╔════════════════════════════════════════════════╗
              ║                                                ║
              ║ If you find this program useful,               ║
              ║                       ╔══════════════════════╗ ║
              ║                       ║  Kronalyx developers ║ ║
              ║ Comments are welcome. ║  1 Example Street    ║ ║
              ║ Thank you.            ║  Exampleton EX 00000 ║ ║
              ║ kronalyx@example.org  ╚══════════════════════╝ ║
              ╠════════════════════════════════════════════════╣
              ║                    < OK >                      ║
              ╚════════════════════════════════════════════════╝







)");

class HelpAboutTest : public ProgramTest {
 protected:
  // Trailing blanks are dropped so that the goldens need no invisible padding. The text says
  // nothing of colours, which need AttrAt.
  std::string Screen() const { return WithoutTrailingBlanks(ScreenNow()); }
  char CharAt(int row, int column) const {
    return static_cast<char>(Machine.Screen.At(row, column).Char);
  }
  // Writes straight into screen memory and leaves the colour as it was. The mark stays until the
  // program draws that cell again, which is how a test tells a redraw from no redraw.
  void Poke(int row, int column, char c) {
    Machine.Screen.At(row, column).Char = static_cast<std::uint8_t>(c);
  }
  int AttrAt(int row, int column) const { return Machine.Screen.At(row, column).Attr; }
  // Gives neighbouring cells different letters and colours, so that a background put back in the
  // wrong place or with the wrong colours shows up. The two cycles differ in length: cell 128 has
  // colour 0 again, but the letter 'Y' (128 % 26 = 24) instead of 'A'.
  void FillScreen() {
    int n = 0;
    for (auto& cell : Machine.Screen.Cells) {
      cell = platform::Cell{static_cast<std::uint8_t>('A' + n % 26),
                            static_cast<std::uint8_t>(n % 128)};
      ++n;
    }
  }
  // The check runs later, inside Run, when this call has returned. The golden text and page number
  // are therefore captured by value.
  void ExpectPage(const std::string& golden, int page) {
    Machine.Then([this, golden, page] { EXPECT_EQ(Screen(), golden) << "page " << page; });
  }
};

TEST_F(HelpAboutTest, HelpShowsThreePagesAndPagesWithTheKeys) {
  ExpectPage(kHelpPage1, 1);
  Machine.Key(kPageDown);
  ExpectPage(kHelpPage2, 2);
  Machine.Key(kDown);
  ExpectPage(kHelpPage3, 3);
  Machine.Key(kPageUp);
  ExpectPage(kHelpPage2, 2);
  Machine.Key(kUp);
  ExpectPage(kHelpPage1, 1);
  Machine.Key(kEscape);
  // The script must be complete before this call, since the window takes its input from it. Escape
  // is the last entry, so true also shows that the paging keys before it did not close the help.
  EXPECT_TRUE(Run([&] { ShowHelp(Ui); }));
}

TEST_F(HelpAboutTest, HelpColours) {
  Machine.Then([&] {
    EXPECT_EQ(AttrAt(3, 2), 0x74);   // frame
    EXPECT_EQ(AttrAt(5, 34), 0x74);  // divider
    EXPECT_EQ(AttrAt(4, 8), 0x70);   // header text
    EXPECT_EQ(AttrAt(4, 61), 0x70);
    EXPECT_EQ(AttrAt(4, 69), 0x9F);  // arrow boxes
    EXPECT_EQ(AttrAt(4, 74), 0x9F);
    EXPECT_EQ(AttrAt(4, 71), 0x70);
    EXPECT_EQ(AttrAt(6, 4), 0x70);    // page text
    // The bottom border is row 23, so this cell is just below the box. It looks blank in the
    // golden page, and its colour is what reveals the shadow.
    EXPECT_EQ(AttrAt(24, 50), 0x08);  // shadow
  });
  Machine.Key(kPageDown);
  Machine.Then([&] {
    // Columns 28 and 39 are the cells just outside the two arrow pairs, so the colour must start
    // and stop exactly at the arrows.
    EXPECT_EQ(AttrAt(18, 28), 0x70);
    EXPECT_EQ(AttrAt(18, 29), 0x9F);  // the arrows written into the page text
    EXPECT_EQ(AttrAt(18, 38), 0x9F);
    EXPECT_EQ(AttrAt(18, 39), 0x70);
  });
  Machine.Key(kEnter);
  EXPECT_TRUE(Run([&] { ShowHelp(Ui); }));
}

// Poked cells show what was redrawn: a page turn rewrites only the page digit and its blanks
// in the header and the whole page area, and paging past either end rewrites nothing.
TEST_F(HelpAboutTest, PagingRedrawsOnlyWhatChanges) {
  Machine.Then([&] {
    // Marks the 'P' of "Page", the first digit of the date and the first letter of the page text.
    // None of the marks is a character the page would draw there.
    Poke(4, 46, 'X');
    Poke(4, 36, 'X');
    Poke(6, 4, '#');
  });
  Machine.Keys({kPageUp, kUp});
  Machine.Then([&] {
    EXPECT_EQ(CharAt(6, 4), '#') << "paging back from page 1 redraws nothing";
    EXPECT_EQ(CharAt(4, 51), '1');
    // Replaces the blanks on both sides of the page digit, to show that the next page turn writes
    // them again along with the digit.
    Poke(4, 50, '<');
    Poke(4, 52, '>');
  });
  Machine.Key(kPageDown);
  Machine.Then([&] {
    EXPECT_EQ(CharAt(4, 51), '2');
    EXPECT_EQ(CharAt(4, 50), ' ');
    EXPECT_EQ(CharAt(4, 52), ' ');
    EXPECT_EQ(CharAt(4, 46), 'X') << "the rest of the header is not rewritten";
    EXPECT_EQ(CharAt(4, 36), 'X');
    // 'S' begins "Select file" on page 2, so the '#' poked at the start has been overwritten.
    EXPECT_EQ(CharAt(6, 4), 'S') << "the page area is";
  });
  Machine.Key(kPageDown);
  // Marks page 3 once it has been drawn. The two keys that follow must leave the mark alone.
  Machine.Then([&] { Poke(6, 4, '#'); });
  Machine.Keys({kPageDown, kDown});
  Machine.Then([&] {
    EXPECT_EQ(CharAt(6, 4), '#') << "paging on from page 3 redraws nothing";
    EXPECT_EQ(CharAt(4, 51), '3');
  });
  Machine.Key(kEnter);
  EXPECT_TRUE(Run([&] { ShowHelp(Ui); }));
}

TEST_F(HelpAboutTest, HeaderArrowsPageLikeTheKeys) {
  // Both cells of a pair have to react, hence two clicks on the down arrows and then two on the up
  // arrows.
  Machine.Click(4, 73);
  Machine.Then([&] { EXPECT_EQ(Screen(), kHelpPage2); });
  Machine.Click(4, 74);
  Machine.Then([&] { EXPECT_EQ(Screen(), kHelpPage3); });
  Machine.Click(4, 69);
  Machine.Then([&] { EXPECT_EQ(Screen(), kHelpPage2); });
  Machine.Click(4, 70);
  Machine.Then([&] { EXPECT_EQ(Screen(), kHelpPage1); });
  // These columns touch the arrow pairs on either side, and the next two clicks hit the border
  // rows above and below. A hit area one cell too large would turn the page.
  for (int column : {68, 71, 72, 75}) Machine.Click(4, column);
  Machine.Click(3, 73);
  Machine.Click(5, 69);
  Machine.Then([&] { EXPECT_EQ(Screen(), kHelpPage1) << "clicks beside the arrows"; });
  EXPECT_FALSE(Run([&] { ShowHelp(Ui); })) << "only Enter, Esc and OK close the help";
}

TEST_F(HelpAboutTest, PressedArrowShowsNormalColoursThenSelectedAgain) {
  Machine.MouseAt(4, 73, 1);
  // The button is still down here. The page digit is looked at after the release, together with
  // the return of the arrow's usual colour.
  Machine.Then([&] { EXPECT_EQ(AttrAt(4, 73), 0x70); });
  Machine.MouseAt(4, 73, 0);
  Machine.Then([&] {
    EXPECT_EQ(AttrAt(4, 73), 0x9F);
    EXPECT_EQ(CharAt(4, 51), '2');
  });
  Machine.Key(kEscape);
  EXPECT_TRUE(Run([&] { ShowHelp(Ui); }));
}

TEST_F(HelpAboutTest, EnterEscapeAndOkCloseBothWindowsAndRestoreTheScreen) {
  const struct {
    const char* Name;
    // The flag tells the script which window it is for, because < OK > is at row 4 in the help and
    // at row 17 in the about box.
    std::function<void(platform::ScriptedMachine&, bool help)> Script;
  } closers[] = {
      {"Enter", [](auto& m, bool) { m.Key(kEnter); }},
      {"Escape", [](auto& m, bool) { m.Key(kEscape); }},
      {"OK", [](auto& m, bool help) { help ? m.Click(4, 61) : m.Click(17, 41); }},
  };
  FillScreen();
  // Taken once, after the fill. Every round starts from the screen the round before it restored,
  // so damage left by one window also fails the later rounds.
  const platform::ScreenMemory before = Machine.Screen;
  for (const auto& closer : closers) {
    for (bool help : {true, false}) {
      const std::string name = std::string(closer.Name) + (help ? " in help" : " in about");
      closer.Script(Machine, help);
      EXPECT_TRUE(Run([&] { (help ? ShowHelp : ShowAbout)(Ui); })) << name;
      EXPECT_EQ(Machine.Screen.Cells, before.Cells) << name;
    }
  }
}

TEST_F(HelpAboutTest, AboutBox) {
  Machine.Then([&] {
    EXPECT_EQ(Screen(), kAboutBox);
    EXPECT_EQ(AttrAt(8, 15), 0x74);
    EXPECT_EQ(AttrAt(16, 15), 0x74);
    EXPECT_EQ(AttrAt(17, 36), 0x70);
    EXPECT_EQ(AttrAt(12, 40), 0x70);
  });
  // The last key is built from a character list because a literal starting with a zero byte would
  // end there and give an empty string.
  Machine.Keys({kPageUp, kPageDown, kUp, kDown, kLeft, kRight, "a", " ", std::string{'\0', ';'}});
  // Columns 35 and 42 are just outside < OK >, and row 16 is the divider above it.
  Machine.Click(17, 35);
  Machine.Click(17, 42);
  Machine.Click(16, 38);
  Machine.Then([&] { EXPECT_EQ(Screen(), kAboutBox); });
  // Neither the keys nor the near misses closed the box, so the script ran out first. The second
  // Run below opens a new box.
  EXPECT_FALSE(Run([&] { ShowAbout(Ui); })) << "other keys and clicks must not close the about box";
  Machine.MouseAt(17, 36, 1);
  // 0x07 is 0x70 with its two halves swapped, so the pressed label shows in reverse.
  Machine.Then([&] { EXPECT_EQ(AttrAt(17, 36), 0x07) << "pressed"; });
  Machine.MouseAt(10, 10, 1);  // dragged off, still pressed: the box closes here
  EXPECT_TRUE(Run([&] { ShowAbout(Ui); }));
}

}  // namespace
}  // namespace kx::testing
