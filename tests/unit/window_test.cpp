/*
 * Opens and closes text windows over a patterned screen and compares cells, so that frame, shadow
 * and the restoring of what lay beneath are checked together. The fixture keeps the untouched
 * screen in Background; ChangeMap marks where the present screen differs from it, and Expected
 * draws the same map from the window's corners. A handle is also the index into Windows().Windows,
 * while Stack holds the open handles from back to front and Current the front one, 0 when none is
 * open. Corners name the inside of a window: its frame lies one cell further out on each side.
 */
#include "toolkit/window.h"

#include <string>

#include "platform/pc.h"
#include "support/program_test.h"
#include "toolkit/mouse.h"

namespace kx::testing {
namespace {

using platform::Cell;
using platform::ScreenMemory;

class WindowTest : public ProgramTest {
 protected:
  // Background is copied last, when the pattern is in place. The pointer is shown once here, and
  // tests expect PointerCounter to be 0 at their end, so what opening and closing do to it must
  // balance.
  WindowTest() {
    InitWindows();
    ShowPointer();
    FillBackground();
    Background = Machine.Screen;
  }

  // Every cell differs from its neighbours in character and attribute, so a cell restored
  // from the wrong place shows.
  void FillBackground() {
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        Cell& cell = Machine.Screen.At(row, column);
        cell.Char = static_cast<std::uint8_t>('a' + (row * 3 + column) % 26);
        // The attributes run from 10h to EFh and so are never 8: a shadow cell cannot be mistaken
        // for an untouched one. For row 1, column 1 the cell is e with 16h; its right neighbour is
        // f with 1Bh.
        cell.Attr = static_cast<std::uint8_t>(0x10 + (row + column * 5) % 0xE0);
      }
  }

  // Foreground 2 on background 1 gives the 12h that tests look for inside the window; 15 is the
  // colour of the title.
  void Open(int handle, int top, int left, int bottom, int right,
            WindowBorder border = WindowBorder::None, std::string_view title = "") {
    OpenWindow(
        handle,
        WindowParams{{top, left, bottom, right}, {0, 0, 2, 1, 15}, {.Border = border}, title});
  }

  // Row and column are those of the screen, not counted from the window's corner.
  void WriteInside(int row, int column, std::string_view text) {
    SetCursor(row, column);
    SetColors(14, 1);
    WriteText(text);
  }

  // The cells whose attribute differs from the background: 'S' where only the attribute
  // changed to the shadow's 8, 'W' where the cell changed otherwise, '.' where untouched.
  std::string ChangeMap() const {
    std::string out;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const Cell& now = Machine.Screen.At(row, column);
        const Cell& was = Background.At(row, column);
        // The order matters: an equal cell is sorted out first, and only then does attribute 8
        // over the same character count as shadow. Blank cells inside a window opened over a blank
        // screen still show as W, as their attribute is 12h.
        out += now == was ? '.' : (now.Char == was.Char && now.Attr == 8) ? 'S' : 'W';
      }
      out += '\n';
    }
    return out;
  }

  // A map with 'W' over the frame rectangle and 'S' over the given shadow parts.
  static std::string Expected(int top, int left, int bottom, int right, int shadowRight,
                              int shadowRightEnd, int shadowBottomRow) {
    std::string map;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        char c = '.';
        if (row >= top - 1 && row <= bottom + 1 && column >= left - 1 && column <= right + 1)
          c = 'W';
        else if (row >= top && row <= bottom + 1 && column >= shadowRight &&
                 column <= shadowRightEnd)
          c = 'S';
        else if (row == shadowBottomRow && column >= left + 1 && column <= 80 &&
                 column <= std::max(shadowRightEnd, right + 1))
          c = 'S';
        map += c;
      }
      map += '\n';
    }
    return map;
  }

  // What ChangeMap compares with; a test that changes the screen before opening a window must copy
  // it again.
  ScreenMemory Background;
};

TEST_F(WindowTest, BlankWindowIsFilledShadowedAndClosedExactly) {
  Open(1, 10, 31, 17, 48);
  EXPECT_EQ(ChangeMap(), Expected(10, 31, 17, 48, 50, 51, 19));
  for (int row = 9; row <= 18; ++row)
    for (int column = 30; column <= 49; ++column) {
      EXPECT_EQ(Machine.Screen.At(row, column).Char, ' ');
      EXPECT_EQ(Machine.Screen.At(row, column).Attr, 0x12);
    }
  EXPECT_EQ(Pc().Text.CursorRow(), 10);
  EXPECT_EQ(Pc().Text.CursorColumn(), 31);
  // Text written while the window is open must vanish with it: closing brings back the saved
  // cells, not just those the opening changed.
  WriteInside(10, 31, "contents");
  CloseWindow(1);
  EXPECT_EQ(Machine.Screen.Cells, Background.Cells);
  EXPECT_EQ(Machine.PointerCounter, 0);
}

TEST_F(WindowTest, DoubleFrameWithTitleAsSeen) {
  ClearScreen();
  Background = Machine.Screen;
  Open(1, 4, 11, 7, 30, WindowBorder::Double, "Test");
  EXPECT_EQ(ScreenNow(),
            "                                                                                \n"
            "                                                                                \n"
            "         ╔═══════ Test ═══════╗                                                 \n"
            "         ║                    ║                                                 \n"
            "         ║                    ║                                                 \n"
            "         ║                    ║                                                 \n"
            "         ║                    ║                                                 \n"
            "         ╚════════════════════╝                                                 \n"
            "                                                                                \n"
            "                                                                                \n"
            "                                                                                \n"
            "                                                                                \n"
            "                                                                                \n"
            "                                                                                \n"
            "                                                                                \n"
            "                                                                                \n"
            "                                                                                \n"
            "                                                                                \n"
            "                                                                                \n"
            "                                                                                \n"
            "                                                                                \n"
            "                                                                                \n"
            "                                                                                \n"
            "                                                                                \n"
            "                                                                                \n");
  // A row of the map is 81 characters with its line end, so this is row 3, the top of the frame.
  // The title's colour covers the blank on each side of it too, six cells in all.
  EXPECT_EQ(ForegroundMap(Machine.Screen).substr(81 * 2, 81),
            "77777777722222222FFFFFF222222227777777777777777777777777777777777777777777777777\n");
  EXPECT_EQ(ChangeMap(), Expected(4, 11, 7, 30, 32, 33, 9));
  CloseWindow(1);
  EXPECT_EQ(Machine.Screen.Cells, Background.Cells);
}

TEST_F(WindowTest, TitleWiderThanTheWindowIsCutToItsFrame) {
  Open(1, 5, 20, 8, 29, WindowBorder::Double, "A long title!!!");
  // The inside is 10 columns wide, and the two blanks around the title count, so 8 characters of
  // it remain.
  EXPECT_EQ(platform::ScreenSpan(Machine.Screen, 4, 19, 12), "╔ A long t ╗");
  // Column 31 is where the right shadow begins, but that starts one row below the frame's top, so
  // row 4 must be untouched here.
  EXPECT_EQ(Machine.Screen.At(4, 31), Background.At(4, 31));
  CloseWindow(1);
  EXPECT_EQ(Machine.Screen.Cells, Background.Cells);
}

TEST_F(WindowTest, ShadowShrinksAtTheScreenEdges) {
  struct Case {
    int Top, Left, Bottom, Right;
    int ShadowRight, ShadowRightEnd, ShadowBottomRow;
  };
  const Case cases[] = {
      {5, 60, 9, 78, 80, 80, 11},   // frame ends in column 79: one shadow column
      {5, 60, 9, 79, 0, -1, 11},    // frame ends in column 80: only the bottom part
      {20, 10, 24, 30, 32, 33, 0},  // frame ends on row 25: no bottom part
      {3, 2, 24, 79, 0, -1, 0},     // the whole screen below the bar: no shadow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "inside " << c.Top << "," << c.Left << " to " << c.Bottom << "," << c.Right);
    Open(1, c.Top, c.Left, c.Bottom, c.Right);
    EXPECT_EQ(ChangeMap(), Expected(c.Top, c.Left, c.Bottom, c.Right, c.ShadowRight,
                                    c.ShadowRightEnd, c.ShadowBottomRow));
    CloseWindow(1);
    EXPECT_EQ(Machine.Screen.Cells, Background.Cells);
  }
  EXPECT_EQ(Machine.PointerCounter, 0);
}

TEST_F(WindowTest, CornersOffTheAllowedAreaOpenNothingAndReversedOnesAreSwapped) {
  // Each entry breaks one limit by one: top 2, left 1, right 80, bottom 25. The test above opens
  // 3,2 to 24,79, the largest inside allowed.
  const int bad[][4] = {{2, 10, 8, 30}, {5, 1, 8, 30}, {5, 10, 8, 80}, {5, 10, 25, 30}};
  for (const auto& b : bad) {
    Open(1, b[0], b[1], b[2], b[3]);
    EXPECT_EQ(Machine.Screen.Cells, Background.Cells);
    EXPECT_EQ(Windows().Count, 0);
  }
  Open(1, 17, 48, 10, 31);
  EXPECT_EQ(ChangeMap(), Expected(10, 31, 17, 48, 50, 51, 19));
  // The corners are stored in their proper order, not as they were given.
  EXPECT_EQ(Windows().Windows[1].Top, 10);
  EXPECT_EQ(Windows().Windows[1].Right, 48);
  CloseWindow(1);
  EXPECT_EQ(Machine.Screen.Cells, Background.Cells);
  CloseWindow(1);  // already closed
  CloseWindow(11);
  EXPECT_EQ(Machine.Screen.Cells, Background.Cells);
}

TEST_F(WindowTest, SecondWindowTakesTheShadowAndGivesItBack) {
  Open(1, 5, 10, 12, 40);
  WriteInside(5, 10, "first");
  const ScreenMemory withFirst = Machine.Screen;
  Open(2, 8, 30, 15, 60);
  // The first window's shadow column 42-43 is back to what lay there, except where the
  // second window covers it.
  for (int row = 5; row <= 6; ++row) {
    EXPECT_EQ(Machine.Screen.At(row, 42), Background.At(row, 42)) << row;
    EXPECT_EQ(Machine.Screen.At(row, 43), Background.At(row, 43)) << row;
  }
  EXPECT_EQ(Machine.Screen.At(16, 62).Attr, 8);
  CloseWindow(2);
  // The copy was taken with the first window in front, so closing the second must also put the
  // first one's shadow back.
  EXPECT_EQ(Machine.Screen.Cells, withFirst.Cells);
  EXPECT_EQ(Windows().Current, 1);
  CloseWindow(1);
  EXPECT_EQ(Machine.Screen.Cells, Background.Cells);
  EXPECT_EQ(Windows().Current, 0);
}

TEST_F(WindowTest, ClosingALowerWindowBringsItToTheFrontFirst) {
  // Run twice, once without window 1 and once above it, so that both screens come from the same
  // calls.
  auto openTwoAndThree = [this] {
    Open(2, 8, 25, 16, 55, WindowBorder::Single);
    WriteInside(9, 26, "two");
    Open(3, 12, 35, 20, 70, WindowBorder::Double);
    WriteInside(13, 36, "three");
  };
  openTwoAndThree();
  const ScreenMemory withoutFirst = Machine.Screen;
  // The screen and the window state are reset together: with the screen alone put back, windows 2
  // and 3 would still count as open.
  Machine.Screen = Background;
  InitWindows();

  Open(1, 4, 10, 14, 40, WindowBorder::Double);
  WriteInside(5, 11, "one");
  openTwoAndThree();
  CloseWindow(1);
  // Window 1 lies under both others, yet the screen must look as if it had never been opened, with
  // the shadows and text of 2 and 3 whole.
  EXPECT_EQ(Machine.Screen.Cells, withoutFirst.Cells);
  EXPECT_EQ(Windows().Count, 2);
  EXPECT_EQ(Windows().Stack[0], 2);
  EXPECT_EQ(Windows().Stack[1], 3);
  EXPECT_EQ(Windows().Current, 3);

  // Two windows are open here and the bare background must come back, so handle 0 closes them all.
  CloseWindow(0);
  EXPECT_EQ(Machine.Screen.Cells, Background.Cells);
  EXPECT_EQ(Windows().Current, 0);
  EXPECT_EQ(Machine.PointerCounter, 0);
}

TEST_F(WindowTest, ReopeningAnOpenHandleClosesItFirst) {
  Open(1, 5, 10, 12, 40);
  Open(1, 6, 20, 9, 50);
  EXPECT_EQ(Windows().Count, 1);
  // The first window was larger and partly outside the second, so anything left of it would show
  // in the map.
  EXPECT_EQ(ChangeMap(), Expected(6, 20, 9, 50, 52, 53, 11));
  CloseWindow(1);
  EXPECT_EQ(Machine.Screen.Cells, Background.Cells);
}

TEST(WindowFrameStringTest, BordersAndMarkers) {
  // 99 contains the bits of 3, which alone gives two markers below, but out here neither border
  // nor marker appears.
  EXPECT_EQ(platform::Cp437ToUtf8(WindowFrameString(99)), "            ST");
  EXPECT_EQ(platform::Cp437ToUtf8(WindowFrameString(8)), "┌─┐│ │└─┘├─┤ST");
  EXPECT_EQ(platform::Cp437ToUtf8(WindowFrameString(-16)), "╔═╗║ ║╚═╝╠═╣ST");
  // 16 gives the double border and 7 puts markers over three of its places: the first two and the
  // lower right corner. With 3 the corner marker is missing.
  EXPECT_EQ(platform::Cp437ToUtf8(WindowFrameString(16 + 7)), "=░╗║ ║╚═+╠═╣ST");
  EXPECT_EQ(platform::Cp437ToUtf8(WindowFrameString(3)), "=░          ST");
  // 8 and 16 each choose a border; their sum, 24, gives none.
  EXPECT_EQ(platform::Cp437ToUtf8(WindowFrameString(24)), "            ST");
}

}  // namespace
}  // namespace kx::testing
