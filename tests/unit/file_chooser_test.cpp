/*
 * Checks SelectDataFile, a window that lists data files four at a time, through scripted keys and
 * clicks. A test draws the main screen, usually creates files, queues input and runs the chooser;
 * ViewOf reads the list back from the screen as names plus the row of the bar. Enter or OK stores
 * the name under the bar in App().SelectedFile and writes it on row 21. A script without either
 * leaves the window open, so Run returns false and the final screen can be compared.
 */
#include "dialogs/file_chooser.h"

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/app_state.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "support/keystrokes.h"
#include "support/main_screen_backdrop.h"
#include "support/program_test.h"
#include "usage/catalogue.h"

namespace kx::testing {
namespace {

const std::string kF1 = FunctionKey(1);

class FileChooserTest : public MainScreenDialogTest {
 protected:
  void AddFiles(const std::vector<std::string>& names) {
    for (const auto& name : names) AddRawDataFile(name, "");
    // The scan makes the new files known to the application state. Tests that need a stale list
    // change the files after this call.
    ScanDataFiles(App(), Pc().Drive);
  }

  // The four list rows as they read, and the row the bar (bright on black) stands on.
  struct ListView {
    std::vector<std::string> Names;
    // Stays 0 when no row has the bar's colours.
    int BarRow = 0;
    friend bool operator==(const ListView&, const ListView&) = default;
  };
  static ListView ViewOf(const platform::ScreenMemory& screen) {
    ListView view;
    for (int row = 12; row <= 15; ++row) {
      std::string name = platform::ScreenSpan(screen, row, 34, 13);
      // On a blank row find_last_not_of returns npos, and npos + 1 is 0, so the whole string is
      // erased.
      name.erase(name.find_last_not_of(' ') + 1);
      view.Names.push_back(name);
      if (screen.At(row, 34).Attr == 0x0F) view.BarRow = row;
    }
    return view;
  }
  void ExpectView(const ListView& expected, const char* when) {
    // The check runs later, during Run, so it has to hold copies of its arguments.
    Machine.Then([this, expected, when] { EXPECT_EQ(ViewOf(Machine.Screen), expected) << when; });
  }
};

TEST_F(FileChooserTest, OpensWithTheFirstFourNamesAndTheBarOnTheFirst) {
  DrawBackdrop();
  // Created out of order so that the list has to sort them.
  AddFiles({"F.KXD", "B.KXD", "E.KXD", "A.KXD", "D.KXD", "C.KXD"});
  EXPECT_FALSE(Run([] { SelectDataFile(); }));

  EXPECT_EQ(FinalScreen(),
            R"(                                                                                
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╔══════════════════╗▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║↑↑  Data  File  ↓↓║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╠══════════════════╣▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║   A.KXD          ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║   B.KXD          ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║   C.KXD          ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║   D.KXD          ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╠══════════════════╣▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓║      < OK >      ║▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓╚══════════════════╝▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓No selection▓▓▓▓Start:▓▓▓▓▓▓▓▓▓▓▓End:▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓
)");
  // Frame in accent colours, arrows selected, title and bar bright on black.
  EXPECT_EQ(Region(platform::ForegroundMap(Machine.FinalScreen), 9, 30, 18, 49),
            "44444444444444444444\n"
            "4FF0FFFFFFFFFFFF0FF4\n"
            "44444444444444444444\n"
            "444FFFFFFFFFFFFFF444\n"
            "44400000000000000444\n"
            "44400000000000000444\n"
            "44400000000000000444\n"
            "44444444444444444444\n"
            "44444440000004444444\n"
            "44444444444444444444\n");
  // The bar covers columns 33 to 46 of row 12, one blank on each side of the 12 columns a name can
  // take. The arrows at 31 to 32 and 47 to 48 read as 9 because the top bit of their attribute is
  // set.
  EXPECT_EQ(Region(platform::BackgroundMap(Machine.FinalScreen), 9, 30, 18, 49),
            "77777777777777777777\n"
            "79970000000000007997\n"
            "77777777777777777777\n"
            "77700000000000000777\n"
            "77777777777777777777\n"
            "77777777777777777777\n"
            "77777777777777777777\n"
            "77777777777777777777\n"
            "77777777777777777777\n"
            "77777777777777777777\n");
}

TEST_F(FileChooserTest, ArrowKeysMoveTheBarAndScrollTheList) {
  DrawBackdrop();
  AddFiles({"A.KXD", "B.KXD", "C.KXD", "D.KXD", "E.KXD", "F.KXD"});
  // Six entries in four rows give three positions of the list, starting with A, B or C. The bar
  // moves inside the window until it meets an edge row, 15 or 12, and from there each key moves
  // the list by one until its end is reached.
  const std::vector<std::string> top{"A.KXD", "B.KXD", "C.KXD", "D.KXD"};
  const std::vector<std::string> bottom{"C.KXD", "D.KXD", "E.KXD", "F.KXD"};
  const std::vector<std::string> middle{"B.KXD", "C.KXD", "D.KXD", "E.KXD"};

  WhenOpen();
  Machine.Keys({kDown, kDown, kDown});
  ExpectView({top, 15}, "three Downs reach the last visible row");
  Machine.Key(kDown);
  ExpectView({{"B.KXD", "C.KXD", "D.KXD", "E.KXD"}, 15}, "the fourth Down scrolls");
  Machine.Key(kDown);
  ExpectView({bottom, 15}, "the fifth Down scrolls again");
  Machine.Key(kDown);
  ExpectView({bottom, 15}, "Down on the last entry does nothing");
  Machine.Keys({kUp, kUp, kUp});
  ExpectView({bottom, 12}, "three Ups bring the bar to the top row on entry 3");
  Machine.Key(kUp);
  ExpectView({middle, 12}, "one more Up scrolls back");
  // The bar is on row 12 of a list that starts with B, so B is chosen.
  Machine.Key("\r");

  EXPECT_TRUE(Run([] { SelectDataFile(); }));
  EXPECT_EQ(App().SelectedFile, "B.KXD");
}

TEST_F(FileChooserTest, UpOnTheFirstEntryKeepsTheBarThere) {
  DrawBackdrop();
  AddFiles({"A.KXD", "B.KXD"});
  WhenOpen();
  Machine.Keys({kUp, kUp, "\r"});
  EXPECT_TRUE(Run([] { SelectDataFile(); }));
  EXPECT_EQ(App().SelectedFile, "A.KXD");
}

TEST_F(FileChooserTest, OtherKeysAndEscapeLeaveTheChooserAsItWas) {
  DrawBackdrop();
  AddFiles({"A.KXD", "B.KXD", "C.KXD"});
  WhenOpen();
  Machine.Key(kDown);
  platform::ScreenMemory before;
  // The snapshot has to be taken by the script, after Down has moved the bar; a copy made here
  // directly would be from before the window opened.
  Machine.Then([&] { before = Machine.Screen; });
  Machine.Keys({"\x1B", "a", "Q", " ", kLeft, kPageDown, kHome, kF1});
  Machine.Then(
      [&] { EXPECT_EQ(platform::ScreenText(Machine.Screen), platform::ScreenText(before)); });
  // The text comparison above gives a readable difference; this one adds the colours and so the
  // bar's position.
  Machine.Then([&] { EXPECT_TRUE(Machine.Screen.Cells == before.Cells); });
  EXPECT_FALSE(Run([] { SelectDataFile(); })) << "only Enter or OK leaves the chooser";
  EXPECT_EQ(App().SelectedFile, "");
}

TEST_F(FileChooserTest, ClicksMoveTheBarWithinTheNamesAndButtonsActAsKeys) {
  DrawBackdrop();
  AddFiles({"A.KXD", "B.KXD"});
  // Row 14 is the third list row, and only two names exist.
  Machine.Click(14, 40);
  ExpectView({{"A.KXD", "B.KXD", "", ""}, 12}, "a click below the last name does nothing");
  Machine.Click(13, 32);
  ExpectView({{"A.KXD", "B.KXD", "", ""}, 12}, "a click beside the names does nothing");
  // Column 46 is the last of the bar, and column 32, tried above, lies just before its first, 33.
  Machine.Click(13, 46);
  ExpectView({{"A.KXD", "B.KXD", "", ""}, 13}, "a click on a name moves the bar");
  // Moving the bar by a click is not yet a choice.
  Machine.Then([this] { EXPECT_EQ(App().SelectedFile, ""); });
  Machine.Click(10, 31);
  ExpectView({{"A.KXD", "B.KXD", "", ""}, 12}, "the up arrows act as Up");
  Machine.Click(10, 48);
  ExpectView({{"A.KXD", "B.KXD", "", ""}, 13}, "the down arrows act as Down");
  // OK covers columns 37 to 42, so this click misses by one column and the next one queued hits
  // the last.
  Machine.Click(17, 36);
  ExpectView({{"A.KXD", "B.KXD", "", ""}, 13}, "a click beside OK does nothing");
  Machine.Click(17, 42);

  EXPECT_TRUE(Run([] { SelectDataFile(); }));
  EXPECT_EQ(App().SelectedFile, "B.KXD");
  EXPECT_EQ(Machine.PointerCounter, 0) << "every hide was matched by a show";
}

TEST_F(FileChooserTest, PressingOkShowsItPressedUntilReleased) {
  DrawBackdrop();
  AddFiles({"A.KXD"});
  Machine.MouseAt(17, 38, 1);
  Machine.Then(
      [this] { EXPECT_EQ(Machine.Screen.At(17, 38).Attr, 0x07) << "pressed: paper on ink"; });
  // The release far from OK still counts: the press has already decided.
  Machine.MouseAt(20, 60, 0);
  EXPECT_TRUE(Run([] { SelectDataFile(); }));
  EXPECT_EQ(App().SelectedFile, "A.KXD");
}

TEST_F(FileChooserTest, StatusLineShowsTheChosenNameOverTheOldOne) {
  DrawBackdrop();
  AddFiles({"ABCDEFGH.KXD", "Z.KXD"});
  const platform::ScreenMemory before = Machine.Screen;
  WhenOpen();
  Machine.Key("\r");
  EXPECT_TRUE(Run([] { SelectDataFile(); }));
  EXPECT_EQ(platform::ScreenSpan(Machine.Screen, 21, 17, 24), "▓▓▓▓ABCDEFGH.KXD▓▓▓▓Star");

  WhenOpen();
  Machine.Keys({kDown, "\r"});
  EXPECT_TRUE(Run([] { SelectDataFile(); }));
  EXPECT_EQ(App().SelectedFile, "Z.KXD");
  // Z.KXD is padded with 7 blanks to the field's 12 columns; without them the tail of ABCDEFGH.KXD
  // would remain.
  EXPECT_EQ(platform::ScreenSpan(Machine.Screen, 21, 17, 24), "▓▓▓▓Z.KXD       ▓▓▓▓Star");
  for (int column = 21; column <= 32; ++column)
    EXPECT_EQ(Machine.Screen.At(21, column).Attr, 0x0F) << "column " << column;

  // Apart from the file field, the window left the screen exactly as it found it.
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (row == 21 && column >= 21 && column <= 32) continue;
      EXPECT_TRUE(Machine.Screen.At(row, column) == before.At(row, column)) << row << "," << column;
    }
  }
  EXPECT_EQ(Machine.PointerCounter, 0);
}

TEST_F(FileChooserTest, FilesGoneBeforeItOpensLeaveAnEmptyListAndAnEmptyChoice) {
  DrawBackdrop("A.KXD");
  AddFiles({"A.KXD", "B.KXD"});
  App().SelectedFile = "A.KXD";
  // The files go after the scan, so the state still counts two and the window opens; the chooser
  // scans again and then finds none.
  std::filesystem::remove(DataDirectory() / "A.KXD");
  std::filesystem::remove(DataDirectory() / "B.KXD");
  WhenOpen();
  Machine.Key(kDown);
  Machine.Then([this] {
    // Even an empty list keeps its bar on row 12, and Down does not move it.
    EXPECT_EQ(ViewOf(Machine.Screen), (ListView{{"", "", "", ""}, 12}));
    EXPECT_EQ(platform::ScreenSpan(Machine.Screen, 12, 33, 14), std::string(14, ' '));
  });
  Machine.Click(12, 40);
  Machine.Key("\r");
  EXPECT_TRUE(Run([] { SelectDataFile(); }));
  EXPECT_EQ(App().FileCount, 0);
  EXPECT_EQ(App().SelectedFile, "");
  EXPECT_EQ(platform::ScreenSpan(Machine.Screen, 21, 21, 12), std::string(12, ' '));
}

TEST_F(FileChooserTest, ListsFilesAddedSinceTheLastScan) {
  DrawBackdrop();
  AddFiles({"B.KXD"});
  // Added without a scan, so only the chooser's own scan can find it; sorted first, it is also the
  // one under the bar.
  AddRawDataFile("A.KXD", "");
  WhenOpen();
  Machine.Key("\r");
  EXPECT_TRUE(Run([] { SelectDataFile(); }));
  EXPECT_EQ(App().FileCount, 2);
  EXPECT_EQ(App().SelectedFile, "A.KXD");
}

TEST_F(FileChooserTest, DoesNothingWithoutFiles) {
  DrawBackdrop("No files");
  const platform::ScreenMemory before = Machine.Screen;
  // No input is queued, so true means the call returned without waiting.
  EXPECT_TRUE(Run([] { SelectDataFile(); }));
  EXPECT_TRUE(Machine.Screen.Cells == before.Cells);
}

}  // namespace
}  // namespace kx::testing
