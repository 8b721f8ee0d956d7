/*
 * Checks the routines that save, restore, recolour and frame rectangles of the text screen, and
 * two keyboard helpers, by reading back the memory of a scripted machine. Several tests fill the
 * screen with a pattern, copy it, call a routine and compare every cell, so that a stray write
 * anywhere shows. Rectangles are given as top, left, bottom, right, counted from 1 with both
 * corners included.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "platform/pc.h"
#include "support/program_test.h"
#include "toolkit/general.h"
#include "toolkit/mouse.h"

namespace kx::testing {
namespace {

class ScreenUtilitiesTest : public ProgramTest {
 protected:
  // A screen in which every cell differs from its neighbours, character and attribute.
  void FillWithPattern() {
    // Cell (1, 1) gets 'C' with attribute 8, its right neighbour 'D' with 9 and the cell below 'D'
    // with 15. The factor 7 keeps those two apart, so that a mix-up of rows and columns shows as
    // well.
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        Machine.Screen.At(row, column) = {static_cast<std::uint8_t>('A' + (row + column) % 26),
                                          static_cast<std::uint8_t>((row * 7 + column) % 256)};
  }
  // Rows top to bottom, columns 1 to width, as text.
  std::string Block(int top, int bottom, int width = 20) const {
    std::string out;
    // The last row ends in a new line too, and so must the expected texts.
    for (int row = top; row <= bottom; ++row)
      out += platform::ScreenSpan(Machine.Screen, row, 1, width) + "\n";
    return out;
  }
};

TEST_F(ScreenUtilitiesTest, SavedBufferHasItsSizeHeaderAndCells) {
  FillWithPattern();
  std::string buffer;
  SaveScreenRect(1, 1, 8, 25, buffer);
  ASSERT_EQ(buffer.size(), 404u);  // 25 x 8 x 2 + 4
  // The header is the width and the height, each less one: 25 columns give 24 and 8 rows give 7.
  EXPECT_EQ(buffer[0], 24);
  EXPECT_EQ(buffer[1], 7);
  const platform::Cell& first = Machine.Screen.At(1, 1);
  const platform::Cell& last = Machine.Screen.At(8, 25);
  EXPECT_EQ(static_cast<std::uint8_t>(buffer[2]), first.Char);
  EXPECT_EQ(static_cast<std::uint8_t>(buffer[3]), first.Attr);
  // Row by row: the second row starts after the 25 cells of the first.
  EXPECT_EQ(static_cast<std::uint8_t>(buffer[2 + 25 * 2]), Machine.Screen.At(2, 1).Char);
  // The last of the 200 cells starts at 2 + 199 * 2 = 400; the two blanks checked below fill bytes
  // 402 and 403.
  EXPECT_EQ(static_cast<std::uint8_t>(buffer[400]), last.Char);
  EXPECT_EQ(static_cast<std::uint8_t>(buffer[401]), last.Attr);
  EXPECT_EQ(buffer.substr(402), "  ");
}

TEST_F(ScreenUtilitiesTest, RectanglesOffTheScreenDoNothing) {
  FillWithPattern();
  const platform::ScreenMemory before = Machine.Screen;
  // Four cases step one past an edge of the screen each; the last has its right side left of its
  // left side.
  const struct {
    int Top, Left, Bottom, Right;
  } offScreen[] = {{0, 1, 5, 5}, {1, 0, 5, 5}, {1, 1, 26, 5}, {1, 1, 5, 81}, {5, 10, 6, 9}};
  for (const auto& r : offScreen) {
    std::string buffer = "untouched";
    SaveScreenRect(r.Top, r.Left, r.Bottom, r.Right, buffer);
    EXPECT_EQ(buffer, "untouched") << r.Top << "," << r.Left << "," << r.Bottom << "," << r.Right;
  }
  std::string buffer;
  SaveScreenRect(1, 1, 2, 2, buffer);
  // This is the character of the first saved cell. The pattern holds letters only, so a '#' drawn
  // anywhere would be noticed.
  buffer[2] = '#';
  for (const auto& at : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
    RestoreScreenRect(at.first, at.second, buffer);
    EXPECT_EQ(Machine.Screen.Cells, before.Cells) << at.first << "," << at.second;
  }
  // A buffer shorter than its header says is not read past its end.
  RestoreScreenRect(5, 5, std::string("\x09\x09xx", 4));
  RestoreScreenRect(5, 5, "");
  EXPECT_EQ(Machine.Screen.Cells, before.Cells);
}

TEST_F(ScreenUtilitiesTest, RestoreGivesBackExactlyWhatWasSaved) {
  FillWithPattern();
  const platform::ScreenMemory before = Machine.Screen;
  std::string buffer;
  SaveScreenRect(10, 20, 14, 40, buffer);
  // Compared at the end: a restore leaves the buffer as it was, so that it can be put back again.
  const std::string saved = buffer;
  DrawFrame(10, 20, 14, 40, 15, 1, "", true);
  // Had the frame changed nothing, the restore below would prove nothing.
  ASSERT_NE(Machine.Screen.Cells, before.Cells);
  RestoreScreenRect(10, 20, buffer);
  EXPECT_EQ(Machine.Screen.Cells, before.Cells);
  EXPECT_EQ(buffer, saved);

  // Put back elsewhere, cells that would lie past the screen's edge are left out and never
  // wrap onto the next row.
  std::string corner;
  SaveScreenRect(1, 1, 5, 5, corner);
  // From (23, 78) only 3 x 3 of the 5 x 5 cells fit, so (25, 80) takes the block's own (3, 3).
  // Wrapping would put the fourth cell of row 23 at (24, 1).
  RestoreScreenRect(23, 78, corner);
  EXPECT_EQ(Machine.Screen.At(25, 80), before.At(3, 3));
  EXPECT_EQ(Machine.Screen.At(24, 1), before.At(24, 1));
  EXPECT_EQ(Machine.Screen.At(23, 77), before.At(23, 77));
}

TEST_F(ScreenUtilitiesTest, SetRectAttributeRecoloursAndKeepsCharacters) {
  FillWithPattern();
  const platform::ScreenMemory before = Machine.Screen;
  SetRectAttribute(3, 4, 5, 8, 0x1E);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      const bool inside = row >= 3 && row <= 5 && column >= 4 && column <= 8;
      EXPECT_EQ(Machine.Screen.At(row, column).Char, before.At(row, column).Char);
      EXPECT_EQ(Machine.Screen.At(row, column).Attr, inside ? 0x1E : before.At(row, column).Attr)
          << row << "," << column;
    }
}

TEST_F(ScreenUtilitiesTest, FramesWithAndWithoutFill) {
  SetColors(7, 0);
  ClearScreen();
  SetCursor(4, 2);
  WriteText("xxxxxxxxxxxxxxxxxx");
  DrawFrame(3, 2, 6, 9, 14, 1, "", false);
  // The nine characters are three rows of three: top edge, sides with the fill between them,
  // bottom edge. The x in column 10, between the frames, and the one in column 19 survive.
  DrawFrame(3, 11, 6, 18, 14, 1, "╔═╗║▒║╚═╝"_dos, true);
  EXPECT_EQ(Block(2, 7),
            "                    \n"
            " ┌──────┐ ╔══════╗  \n"
            " │xxxxxx│x║▒▒▒▒▒▒║x \n"
            " │      │ ║▒▒▒▒▒▒║  \n"
            " └──────┘ ╚══════╝  \n"
            "                    \n");
  EXPECT_EQ(Machine.Screen.At(3, 2).Attr, 0x1E);
  EXPECT_EQ(Machine.Screen.At(5, 12).Attr, 0x1E);
  EXPECT_EQ(Machine.Screen.At(4, 3).Attr, 0x07);  // inside an unfilled frame, as it was
  // The cursor is left on the first cell inside the last frame: row 3 + 1, column 11 + 1.
  EXPECT_EQ(Pc().Text.CursorRow(), 4);
  EXPECT_EQ(Pc().Text.CursorColumn(), 12);
  // A frame string of fewer than 9 characters takes the single line.
  DrawFrame(8, 1, 10, 3, 7, 0, "╔═╗║ ║╚═"_dos, true);
  EXPECT_EQ(Block(8, 10, 3), "┌─┐\n│ │\n└─┘\n");
}

TEST_F(ScreenUtilitiesTest, FrameHidesThePointerAroundItsWrites) {
  ResetMouse();
  ShowPointer();
  // Taken once the pointer is shown, so that the difference holds the frame's own two calls alone.
  const int calls = Machine.MouseDriverCalls;
  DrawFrame(2, 1, 25, 80, 7, 0, "", true);
  EXPECT_EQ(Machine.MouseDriverCalls, calls + 2);
  EXPECT_EQ(Machine.PointerCounter, 0);
  // The frame's last cell is row 25, column 80, and the screen has not scrolled.
  EXPECT_EQ(platform::ScreenSpan(Machine.Screen, 25, 79, 2), "─┘");
  EXPECT_EQ(platform::ScreenSpan(Machine.Screen, 2, 1, 2), "┌─");
}

TEST_F(ScreenUtilitiesTest, FramesThatDoNotFitDrawNothing) {
  FillWithPattern();
  const platform::ScreenMemory before = Machine.Screen;
  // Three rows by three columns is the smallest frame, two borders with a cell between them, as
  // drawn at row 8 in the test above.
  const struct {
    int Top, Left, Bottom, Right;
  } cases[] = {{1, 1, 5, 10},  // row 1 is the menu bar's
               {2, 0, 5, 10}, {2, 1, 26, 10}, {2, 1, 5, 81}, {2, 1, 3, 10},  // two rows high
               {2, 1, 5, 2}};                                                // two columns wide
  for (const auto& r : cases) {
    DrawFrame(r.Top, r.Left, r.Bottom, r.Right, 7, 0, "", true);
    EXPECT_EQ(Machine.Screen.Cells, before.Cells)
        << r.Top << "," << r.Left << "," << r.Bottom << "," << r.Right;
  }
  EXPECT_EQ(Machine.MouseDriverCalls, 0);
}

TEST_F(ScreenUtilitiesTest, ShiftKeyBits) {
  Machine.SetShift(0b1000'1001);  // right Shift, Alt, Insert
  // The flags set above are a step of the script, and this look at them takes it.
  Run([] { TestShiftKey(3); });
  // A set bit answers -1 and a clear one 0; the flags above have bits 0, 3 and 7 set.
  const struct {
    int Bit;
    int Expected;
  } cases[] = {{0, -1}, {1, 0}, {2, 0}, {3, -1}, {4, 0}, {5, 0}, {6, 0}, {7, -1}};
  for (const auto& c : cases) EXPECT_EQ(TestShiftKey(c.Bit), c.Expected) << "bit " << c.Bit;

  // Bits outside 0 to 7 answer false without looking at the flags: the pending step of the
  // script is not taken.
  Machine.SetShift(0xFF);
  // With every flag on, a bit number cut down to the range, such as 8 to 0, would answer -1.
  for (int bit : {8, -1, 255}) EXPECT_EQ(TestShiftKey(bit), 0) << "bit " << bit;
  EXPECT_FALSE(Machine.ScriptDone());
  EXPECT_EQ(TestShiftKey(0), -1) << "the step waited for the next look at the flags";
}

TEST_F(ScreenUtilitiesTest, AltCombinationsBecomeTheirCharacters) {
  const std::string characters = "1234567890QWERTYUIOPASDFGHJKLZXCVBNM-=";
  // Filled in the order of the characters above: ten digits, then ten, nine and seven letters,
  // then two signs, 38 in all.
  std::vector<int> codes;
  for (int code = 120; code <= 129; ++code) codes.push_back(code);
  for (int code = 16; code <= 25; ++code) codes.push_back(code);
  for (int code = 30; code <= 38; ++code) codes.push_back(code);
  for (int code = 44; code <= 50; ++code) codes.push_back(code);
  codes.push_back(130);
  codes.push_back(131);
  // The loop reads both by one index, so unequal lengths must stop the test here.
  ASSERT_EQ(codes.size(), characters.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    EXPECT_EQ(AltKeyLetter(Key::Extended(static_cast<std::uint8_t>(codes[i]))), characters[i])
        << "scan code " << codes[i];
  }
  // '!' is code 33, the fourth of the run from 30, hence 'F'. 0x1A is 26 and 0x84 is 132, each
  // just past the end of a run, and codes outside the runs give 0.
  const struct {
    Key Pressed;
    char Expected;
  } others[] = {
      {Key::Extended('!'), 'F'},
      {keys::FunctionKey(1), 0},
      {keys::kUp, 0},
      {Key{}, 0},
      {Key::Character('\x10'), 'Q'},  // only the last byte is read
      {Key::Character('a'), 0},
      {Key::Extended(0x1A), 0},
      {Key::Extended(0x84), 0},
  };
  for (const auto& o : others) EXPECT_EQ(AltKeyLetter(o.Pressed), o.Expected) << o.Pressed.Code();
}

}  // namespace
}  // namespace kx::testing
