/*
 * Checks the shared dialog pieces by calling them on the test machine and reading back characters
 * and colours. Pieces that don't wait are called directly. PressButton and WaitForOk wait for
 * input, so their mouse events and keys are queued first and the call is made inside Run, whose
 * result is true when the call returned and false when the script ran out while it was still
 * waiting.
 */
#include "dialogs/dialog_parts.h"

#include <string>

#include "dialogs/app_state.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "support/program_test.h"

namespace kx::testing {
namespace {

class DialogsTest : public ProgramTest {
 protected:
  int AttrAt(int row, int column) const { return Machine.Screen.At(row, column).Attr; }
  std::string Span(int row, int column, int width) const {
    return platform::ScreenSpan(Machine.Screen, row, column, width);
  }
  void FillScreen(char c) {
    for (auto& cell : Machine.Screen.Cells)
      cell = platform::Cell{static_cast<std::uint8_t>(c), 0x1E};
  }
  // The high hex digit of an attribute is the paper and the low one the ink.
  static constexpr int kNormal = 0x70;   // Ink 0 on Paper 7
  static constexpr int kInverse = 0x07;  // Paper 7 on Ink 0
};

TEST_F(DialogsTest, KeyCodeIsTheCharacterOrMinusTheScanCode) {
  // A two-byte keystroke yields the negated second byte, so 'H' (72) gives -72 and can't be
  // mistaken for the letter H. The byte 0xE0 must give 224: read as a signed char it would turn
  // negative and pass for a scan code.
  const struct {
    std::string Keystroke;
    int Code;
  } cases[] = {
      {"", 0},
      {"\r", 13},
      {"\x1b", 27},
      {"A", 65},
      {"d", 100},
      {"\xE0", 224},
      {{'\0', 'H'}, -72},
      {{'\0', 'P'}, -80},
      {{'\0', 'K'}, -75},
      {{'\0', 'M'}, -77},
      {{'\0', 'I'}, -73},
      {{'\0', 'Q'}, -81},
      {{'\0', ';'}, -59},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Key::Of(c.Keystroke).Code(), c.Code)
        << "keystroke size " << c.Keystroke.size() << " '" << c.Keystroke << "'";
}

TEST_F(DialogsTest, ButtonBarJoinsTheSidesAndCentresTheButton) {
  FillScreen('.');
  const int left = 15, right = 51;
  // (51 - 15 - 6) / 2 + 15 is 30, with 6 for the width of the button. The separator takes the 37
  // columns from 15 to 51, plus a joint at 14 and one at 52.
  const int column = (right - left - 6) / 2 + left;
  EXPECT_EQ(column, 30);
  Ui.Pc.SetColors(4, 7);
  DrawButtonBar(Ui, 12, left, right, column, "< OK >");
  std::string separator = "╠";
  for (int i = 0; i < 37; ++i) separator += "═";
  separator += "╣";
  EXPECT_EQ(Span(12, 13, 41), "." + separator + ".");
  EXPECT_EQ(Span(13, 29, 8), ".< OK >.");
  EXPECT_EQ(AttrAt(12, 14), 0x74);  // the separator keeps the window's frame colours
  EXPECT_EQ(AttrAt(12, 52), 0x74);
  EXPECT_EQ(AttrAt(13, 30), kNormal);
  EXPECT_EQ(AttrAt(13, 35), kNormal);
}

TEST_F(DialogsTest, ClearPageAreaBlanksOnlyTheHelpPageArea) {
  FillScreen('x');
  ClearPageArea(Ui);
  for (int row = 1; row <= 25; ++row) {
    const std::string text = platform::ScreenRow(Machine.Screen, row);
    // The page area is rows 6 to 22 and columns 3 to 76, which is 74 columns wide.
    if (row >= 6 && row <= 22)
      EXPECT_EQ(text, "xx" + std::string(74, ' ') + "xxxx") << "row " << row;
    else
      EXPECT_EQ(text, std::string(80, 'x')) << "row " << row;
  }
  EXPECT_EQ(AttrAt(6, 3), kNormal);
  EXPECT_EQ(AttrAt(22, 76), kNormal);
  EXPECT_EQ(AttrAt(22, 77), 0x1E);
}

TEST_F(DialogsTest, NextLineAdvancesTheCallersRow) {
  int row = 11;
  NextLine(Ui, row, 18);
  EXPECT_EQ(row, 12);
  Ui.Pc.WriteText("here");
  EXPECT_EQ(Span(12, 18, 4), "here");
}

TEST_F(DialogsTest, PressButtonShowsPressedColoursUntilReleasedThenRests) {
  Ui.Pc.SetColors(0, 7);
  Ui.Pc.SetCursor(4, 61);
  Ui.Pc.WriteText("< OK >");
  const int counter = Machine.PointerCounter;
  Machine.MouseAt(4, 62, 1);
  Machine.Then([&] { EXPECT_EQ(AttrAt(4, 61), kInverse) << "pressed"; });
  Machine.MouseAt(4, 63, 1);  // moving along the button keeps it pressed
  Machine.Then([&] { EXPECT_EQ(AttrAt(4, 66), kInverse) << "still pressed"; });
  Machine.MouseAt(4, 63, 0);
  ASSERT_TRUE(Run([&] { PressButton(Ui, 4, 61, 0, 7, 7, 0, "< OK >"); }));
  EXPECT_EQ(AttrAt(4, 61), kNormal);
  EXPECT_EQ(AttrAt(4, 66), kNormal);
  EXPECT_EQ(Span(4, 61, 6), "< OK >");
  EXPECT_EQ(Machine.PointerCounter, counter);
}

TEST_F(DialogsTest, PressButtonEndsWhenThePointerLeavesTheButton) {
  Machine.MouseAt(4, 66, 1);
  // No release is queued, so the call can return only because column 67 lies past the button's
  // last column, 66.
  Machine.MouseAt(4, 67, 1);  // still held, but off the button
  EXPECT_TRUE(Run([&] { PressButton(Ui, 4, 61, 0, 7, 7, 0, "< OK >"); }));
  EXPECT_EQ(AttrAt(4, 61), kNormal);
}

TEST_F(DialogsTest, WaitForOkEndsOnEnterButNotOnEscapeOrOtherKeys) {
  Machine.Keys({"\x1b", "a", " ", {'\0', 'P'}});
  EXPECT_FALSE(Run([&] { WaitForOk(Ui, 30); })) << "Esc and other keys must not end the wait";

  Machine.Keys({"\x1b", "\r"});
  EXPECT_TRUE(Run([&] { WaitForOk(Ui, 30); }));
}

TEST_F(DialogsTest, WaitForOkCountsAPressDraggedOffTheButton) {
  SetNormalColors(Ui);
  // WaitForOk is given only the column, so the button has to be drawn on row 14, the row it
  // watches.
  Ui.Pc.SetCursor(14, 30);
  Ui.Pc.WriteText("< OK >");
  Machine.MouseAt(14, 30, 1);
  Machine.Then([&] { EXPECT_EQ(AttrAt(14, 30), kInverse) << "the button flashes"; });
  Machine.MouseAt(14, 20, 1);  // off the button, still pressed: the wait ends here
  EXPECT_TRUE(Run([&] { WaitForOk(Ui, 30); }));
  EXPECT_EQ(AttrAt(14, 30), kNormal);
  EXPECT_EQ(AttrAt(14, 35), kNormal);
}

TEST_F(DialogsTest, WaitForOkIgnoresClicksBesideTheButtonAndTheRightButton) {
  // With the button at columns 30 to 35 of row 14, the first four miss it by one column or one
  // row, and the last hits it with the right button.
  const struct {
    int Row, Column, Buttons;
  } misses[] = {{14, 29, 1}, {14, 36, 1}, {13, 30, 1}, {15, 35, 1}, {14, 32, 2}};
  for (const auto& miss : misses) {
    Machine.MouseAt(miss.Row, miss.Column, miss.Buttons);
    Machine.MouseAt(miss.Row, miss.Column, 0);
    EXPECT_FALSE(Run([&] { WaitForOk(Ui, 30); }))
        << "row " << miss.Row << " column " << miss.Column << " buttons " << miss.Buttons;
  }
  Machine.Click(14, 35);
  EXPECT_TRUE(Run([&] { WaitForOk(Ui, 30); })) << "the last column of the button counts";
}

}  // namespace
}  // namespace kx::testing
