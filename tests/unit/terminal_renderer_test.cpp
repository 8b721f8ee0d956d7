// The renderer's diff, seen through a writer that records what it sends.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/scripted/scripted_machine.h"
#include "platform/terminal/screen_renderer.h"

namespace kx::platform {
namespace {

// Screen is the picture wanted, and Writes holds the bytes sent for it. The renderer remembers the
// last frame and where the cursor stands, so the frames of a test depend on each other: each
// expected string starts where the one before it left the cursor and the colours.
class TerminalRendererTest : public ::testing::Test {
 protected:
  explicit TerminalRendererTest(RendererOptions options = {}) { Reset(options); }
  // A new renderer knows of no earlier frame, so its next one is a full repaint; Settle takes that
  // out of the way. Screen keeps its cells.
  void Reset(RendererOptions options) {
    Renderer = std::make_unique<ScreenRenderer>(
        options, [this](std::string_view bytes) { Writes.emplace_back(bytes); });
  }
  // Draws the first frame and forgets it, so that a test sees only its own change.
  void Settle() {
    Renderer->Render(Screen);
    Writes.clear();
  }
  // The character is a raw code page 437 code; the cast keeps codes above 7Fh, such as B2h, from
  // turning negative where char is signed.
  void Put(int row, int column, char c, std::uint8_t attr = 0x07, bool blink = false) {
    Screen.At(row, column) = Cell{static_cast<std::uint8_t>(c), attr, blink};
  }
  // Returns the bytes of this frame alone, or an empty string when nothing was sent. The pointer
  // is a cell index counted from 0, unlike the rows and columns of Put.
  std::string Frame(std::optional<int> pointer = {}) {
    Writes.clear();
    Renderer->Render(Screen, pointer);
    EXPECT_LE(Writes.size(), 1u) << "a frame is one write";
    return Writes.empty() ? "" : Writes.front();
  }

  ScreenMemory Screen;
  std::unique_ptr<ScreenRenderer> Renderer;
  std::vector<std::string> Writes;
};

TEST_F(TerminalRendererTest, FirstFrameClearsAndDrawsEveryCellInOneWrite) {
  Put(1, 1, 'K', 0x1E);
  const std::string frame = Frame();
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(frame.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_NE(frame.find("\x1b[93;44mK"), std::string::npos);  // yellow on blue
  EXPECT_EQ(Frame(), "") << "nothing changed: nothing is written";
}

TEST_F(TerminalRendererTest, OnlyChangedCellsAreWritten) {
  Settle();
  Put(10, 20, 'X');
  EXPECT_EQ(Frame(), "\x1b[10;20HX");
  Put(10, 21, 'Y');
  Put(10, 22, 'Z');
  EXPECT_EQ(Frame(), "YZ") << "the cursor already stands there";
  Put(12, 1, 'A');
  // From row 10 the return and two line feeds take 3 bytes; ESC [12H would take 5.
  EXPECT_EQ(Frame(), "\r\n\nA") << "line feeds keep the column: shorter than a position";
  Put(13, 1, 'B');
  Put(14, 1, 'C');
  EXPECT_EQ(Frame(), "\r\nB\r\nC") << "a new line is shorter than a position";
}

TEST_F(TerminalRendererTest, GapsAreSteppedOverOrWrittenWhicheverIsShorter) {
  Settle();
  Put(5, 1, 'a');
  Put(5, 3, 'b');  // one blank between in the same colours: cheaper to write it
  Put(5, 20, 'c');
  // The a leaves the cursor in column 2, where one blank is shorter than the 3 bytes of ESC [C.
  // The b leaves it in column 4, and the 16 columns to 20 take 5 bytes as a move instead of 16
  // blanks.
  EXPECT_EQ(Frame(), "\x1b[5Ha b\x1b[16Cc");
}

TEST_F(TerminalRendererTest, ColoursAreSentOnlyWhenTheyChange) {
  Settle();
  Put(2, 1, 'a', 0x4F);
  Put(2, 2, 'b', 0x4F);
  Put(2, 3, 'c', 0x4E);
  // 4Fh is white on red, 97 and 41. 4Eh changes only the foreground, so 93 is sent alone and the
  // red stays in force.
  EXPECT_EQ(Frame(), "\x1b[2H\x1b[97;41mab\x1b[93mc");
  Put(3, 1, 'd', 0x4E, true);
  EXPECT_EQ(Frame(), "\r\n\x1b[5md");
}

// Sgr lists only what differs from 07h, the colours in force after Settle: for 01h the black
// background is not sent.
struct ColourRow {
  ColorMode Mode;
  std::uint8_t Attr;
  const char* Sgr;
};

TEST_F(TerminalRendererTest, DosColoursMapToTheTerminalsColours) {
  const std::vector<ColourRow> rows = {
      {ColorMode::Ansi16, 0x01, "34"},                // DOS 1 is blue, ANSI 4; black stays
      {ColorMode::Ansi16, 0x64, "31;43"},             // red on brown
      {ColorMode::Ansi16, 0x9E, "93;104"},            // bright backgrounds, no blinking
      {ColorMode::Ansi16, 0x08, "90"},                // the shadow
      {ColorMode::TrueColor, 0x06, "38;2;170;85;0"},  // VGA brown
      {ColorMode::TrueColor, 0xF9, "38;2;85;85;255;48;2;255;255;255"},
      {ColorMode::Mono, 0x0F, "1"},  // bright: bold
      {ColorMode::Mono, 0x70, "7"},  // light background: reverse
      {ColorMode::Mono, 0x7F, "1;7"},
  };
  for (const ColourRow& row : rows) {
    Reset(RendererOptions{row.Mode, false, 80});
    Settle();
    // Screen is not cleared between rows, so Settle has already drawn the # of the row before. Two
    // rows in succession with the same attribute would leave nothing to send, and the second would
    // fail.
    Put(7, 7, '#', row.Attr);
    EXPECT_EQ(Frame(), std::string("\x1b[7;7H\x1b[") + row.Sgr + "m#") << int{row.Attr};
  }
}

// Every foreground, on black and on light grey: only the bright half is bold, so the dark
// grey shadows (08h) stay as plain as the text beside them.
TEST_F(TerminalRendererTest, MonochromeMakesEachOfTheSixteenForegroundsBoldOrPlain) {
  const char* const onBlack[16] = {"", "",  "",  "",  "",  "",  "",  "",
                                   "", "1", "1", "1", "1", "1", "1", "1"};
  for (int foreground = 0; foreground < 16; ++foreground) {
    for (const int background : {0x00, 0x70}) {
      const auto attr = static_cast<std::uint8_t>(background | foreground);
      std::string sgr = onBlack[foreground];
      // Bold comes before reverse: 7Ah gives 1;7, and 78h gives just 7.
      if (background == 0x70) sgr += sgr.empty() ? "7" : ";7";
      Reset(RendererOptions{ColorMode::Mono, false, 80});
      Settle();
      Put(7, 7, '#', attr);
      EXPECT_EQ(Frame(), "\x1b[7;7H" + (sgr.empty() ? "" : "\x1b[" + sgr + "m") + "#")
          << "attribute " << int{attr};
    }
  }
}

TEST_F(TerminalRendererTest, MonochromeSendsNothingForPlainText) {
  Reset(RendererOptions{ColorMode::Mono, false, 80});
  Settle();
  Put(1, 2, 'x', 0x07);
  EXPECT_EQ(Frame(), "\x1b[1;2Hx");
}

TEST_F(TerminalRendererTest, ThePointerCellShowsInReverseAndMovesCleanly) {
  Settle();
  // 3 * 80 + 8 = 248, counted from 0.
  const int cell = (4 - 1) * kScreenColumns + (9 - 1);
  EXPECT_EQ(Frame(cell), "\x1b[4;9H\x1b[30;47m ");  // 07h XOR 77h = 70h
  // Drawing the pointer in column 9 left the cursor in column 10. One step back repaints the old
  // cell in its own colours, and the new pointer cell then follows without a move.
  EXPECT_EQ(Frame(cell + 1), "\b\x1b[37;40m \x1b[30;47m ");
}

TEST_F(TerminalRendererTest, RowEndWrapsByItselfOnlyOnAnEightyColumnTerminal) {
  Settle();
  Put(3, 80, 'e');
  Put(4, 1, 's');
  EXPECT_EQ(Frame(), "\x1b[3;80Hes");
  Reset(RendererOptions{ColorMode::Ansi16, false, 120});
  Settle();
  Put(3, 80, 'f');
  Put(4, 1, 't');
  // The last cell drawn by Settle is row 25, column 80, which leaves the cursor in column 81 on
  // this wider terminal. For the same reason the t needs a return and a line feed, where the s
  // above needed nothing.
  EXPECT_EQ(Frame(), "\b\x1b[3df\r\nt")
      << "column 81 is a column there: one step back, up to row 3";
}

TEST_F(TerminalRendererTest, RunsOfOneCellUseRepeatWhereTheTerminalHasIt) {
  Reset(RendererOptions{ColorMode::Ansi16, true, 80});
  Settle();
  for (int column = 1; column <= 80; ++column) Put(9, column, '\xB2');
  // The glyph takes 3 bytes in UTF-8 and is sent once; 5 more bytes repeat it 79 times, in place
  // of 237.
  EXPECT_EQ(Frame(), "\x1b[9H\xE2\x96\x93\x1b[79b");
  Put(10, 1, 'a');
  Put(10, 2, 'a');
  EXPECT_EQ(Frame(), "aa") << "too short to be worth it; the row end wrapped there";
}

// FromRow and FromColumn say where the cursor stands, not which cell was written. Column 81 stands
// for the wait to wrap after a character in column 80.
struct MoveRow {
  const char* Name;
  int FromRow, FromColumn, Row, Column;
  std::string Move;
};

TEST_F(TerminalRendererTest, TheCursorTakesTheShortestSafeWay) {
  // Far to the left, ESC [9G is one byte shorter than going back 61 columns. Down and left, ESC
  // [40D and a line feed take 6 bytes where the full position takes 8.
  const std::vector<MoveRow> rows = {
      {"down one, same column", 5, 10, 6, 10, "\n"},
      {"down and left", 10, 60, 11, 20, "\x1b[40D\n"},
      {"a little to the left", 7, 30, 7, 28, "\b\b"},
      {"far to the left", 7, 70, 7, 9, "\x1b[9G"},
      {"up one", 8, 5, 7, 5, "\x1bM"},
      {"far down", 2, 5, 20, 5, "\x1b[18B"},
      {"far up: a row", 20, 5, 2, 5, "\x1b[2d"},
      {"anywhere else: a position", 3, 70, 20, 4, "\x1b[20;4H"},
      // After column 80 the cursor waits to wrap: the column is set before the rows.
      {"from a pending wrap, down", 4, 81, 5, 79, "\x1b[79G\n"},
      {"from a pending wrap, the same row", 4, 81, 4, 2, "\r\x1b[C"},
  };
  for (const MoveRow& row : rows) {
    // A cell left by the row before could already hold the a or b to be written, and then no byte
    // would be sent for it.
    Screen = ScreenMemory{};
    Reset(RendererOptions{});
    Settle();
    // A cell written just before the start puts the cursor where the row says.
    Put(row.FromRow, row.FromColumn - 1, 'a');
    Frame();
    Put(row.Row, row.Column, 'b');
    EXPECT_EQ(Frame(), row.Move + "b") << row.Name;
  }
}

TEST_F(TerminalRendererTest, BlanksInTheTerminalsOwnColoursAreErasedWhereThatIsShorter) {
  for (int column = 1; column <= 80; ++column) {
    Put(5, column, 'x');
    Put(6, column, 'y');
  }
  for (bool mono : {true, false}) {
    Reset(RendererOptions{mono ? ColorMode::Mono : ColorMode::Ansi16, false, 80});
    Settle();
    for (int column = 2; column <= 61; ++column) Put(5, column, ' ');
    for (int column = 3; column <= 80; ++column) Put(6, column, ' ');
    const std::string frame = Frame();
    if (mono) {
      // ESC [60X erases columns 2 to 61 but leaves the cursor in column 2, hence the single step
      // right to column 3 before the line feed. In row 6 the blanks reach the row's end, so ESC [K
      // is enough.
      EXPECT_EQ(frame, "\x1b[5;2H\x1b[60X\x1b[C\n\x1b[K");
    } else {
      // Erasing fills with the default background on some terminals: colours are written.
      EXPECT_EQ(frame, "\x1b[5;2H" + std::string(60, ' ') + "\x1b[3G\n" + std::string(78, ' '));
    }
    // The pass has blanked most of both rows; they are filled again so that the next mode has the
    // same changes to send.
    Screen = ScreenMemory{};
    for (int column = 1; column <= 80; ++column) {
      Put(5, column, 'x');
      Put(6, column, 'y');
    }
  }
}

TEST_F(TerminalRendererTest, InvalidateRepaintsEverything) {
  Settle();
  Renderer->Invalidate();
  const std::string frame = Frame();
  EXPECT_EQ(frame.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  // Screen has not changed, yet 80 * 25 = 2000 cells are sent again, each at least one byte.
  EXPECT_GE(frame.size(), 2000u);
}

TEST(TerminalGlyphTest, All256CodesHaveTheirOwnUtf8Glyph) {
  std::set<std::string> seen;
  // Code 0 is left out because it is drawn as a blank, like code 32, and would make the count of
  // different glyphs one short.
  for (int code = 1; code < 256; ++code) {
    const std::string glyph(GlyphOf(static_cast<std::uint8_t>(code)));
    EXPECT_EQ(glyph, Cp437ToUtf8(std::string(1, static_cast<char>(code)))) << code;
    seen.insert(glyph);
  }
  EXPECT_EQ(seen.size(), 255u);
  EXPECT_EQ(GlyphOf(24), "↑");
  EXPECT_EQ(GlyphOf(0), " ");
}

}  // namespace
}  // namespace kx::platform
