/*
 * Writes text through the calls a program uses, Ui.Pc, and reads the outcome from the other side:
 * the cells of Machine.Screen and the cursor in Machine.Text. Rows and columns count from 1 on a
 * screen of 25 by 80. Cursor and colours stay in force from one call to the next, so a test sets
 * them before the writes that depend on them. Much of it concerns the screen's edges, where a wrap
 * or a scroll comes only when a further character or a new line needs it.
 */
#include "platform/text_output.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "platform/pc.h"
#include "support/program_test.h"

namespace kx::testing {
namespace {

class TextOutputTest : public ProgramTest {
 protected:
  std::string Row(int row) const { return platform::ScreenRow(Machine.Screen, row); }
  const platform::TextOutput& Text() const { return Machine.Text; }
  // For ASCII text of at most 80 characters: the subtraction is unsigned and would wrap to a huge
  // count for longer text.
  static std::string Padded(const std::string& text) {
    return text + std::string(80 - text.size(), ' ');
  }
};

TEST_F(TextOutputTest, LongTextWrapsOntoTheNextRow) {
  // Columns 76 to 80 take five of the eight letters; the other three start row 4 and leave the
  // cursor in column 4.
  Ui.Pc.SetCursor(3, 76);
  Ui.Pc.WriteText("abcdefgh");
  EXPECT_EQ(Row(3).substr(75), "abcde");
  EXPECT_EQ(Row(4), Padded("fgh"));
  EXPECT_EQ(Text().CursorRow(), 4);
  EXPECT_EQ(Text().CursorColumn(), 4);
}

TEST_F(TextOutputTest, WriteEndingAtTheLastCellDoesNotScroll) {
  Ui.Pc.SetCursor(1, 1);
  Ui.Pc.WriteText("top");
  Ui.Pc.SetCursor(25, 1);
  Ui.Pc.WriteText(std::string(80, 'x'));
  EXPECT_EQ(Row(1), Padded("top"));
  EXPECT_EQ(Row(25), std::string(80, 'x'));
  // Only a further character scrolls, and it goes to the start of the new last row.
  Ui.Pc.WriteText("y");
  EXPECT_EQ(Row(24), std::string(80, 'x'));
  EXPECT_EQ(Row(25), Padded("y"));
}

TEST_F(TextOutputTest, NewLineOnTheLastRowScrollsInTheCurrentBackground) {
  Ui.Pc.SetCursor(1, 1);
  Ui.Pc.WriteText("top");
  Ui.Pc.SetCursor(2, 1);
  Ui.Pc.WriteText("second");
  Ui.Pc.SetColors(14, 1);
  // The z fills the last cell and the line end follows at once: together they must scroll one row,
  // not two, so "second" ends up in row 1 and not off the screen.
  Ui.Pc.SetCursor(25, 80);
  Ui.Pc.WriteLine("z");
  EXPECT_EQ(Row(1), Padded("second"));
  EXPECT_EQ(Row(24).back(), 'z');
  EXPECT_EQ(Row(25), std::string(80, ' '));
  EXPECT_EQ(Machine.Screen.At(25, 1).Attr, 0x1E);
  EXPECT_EQ(Text().CursorRow(), 25);
  EXPECT_EQ(Text().CursorColumn(), 1);
}

TEST_F(TextOutputTest, FullRowThenNewLineAdvancesOneRowOnly) {
  Ui.Pc.SetCursor(24, 1);
  Ui.Pc.WriteLine(std::string(80, 'w'));
  EXPECT_EQ(Text().CursorRow(), 25);
  EXPECT_EQ(Text().CursorColumn(), 1);
  EXPECT_EQ(Row(24), std::string(80, 'w'));  // not scrolled
}

TEST_F(TextOutputTest, ColoursMakeTheAttributeAndBlinkIsKeptBeside) {
  Ui.Pc.SetColors(4, 1);
  Ui.Pc.SetCursor(5, 5);
  Ui.Pc.WriteText("a");
  // 16 added to the foreground asks for blinking and does not reach the attribute: 2 * 16 + 14 =
  // 2Eh.
  Ui.Pc.SetColors(16 + 14, 2);
  Ui.Pc.WriteText("b");
  EXPECT_EQ(Machine.Screen.At(5, 5).Attr, 0x14);
  EXPECT_FALSE(Machine.Screen.At(5, 5).Blink);
  EXPECT_EQ(Machine.Screen.At(5, 6).Attr, 0x2E);
  EXPECT_TRUE(Machine.Screen.At(5, 6).Blink);
  Ui.Pc.SetColors(7, 9);  // a bright background stays as it is
  Ui.Pc.WriteText("c");
  EXPECT_EQ(Machine.Screen.At(5, 7).Attr, 0x97);
}

TEST_F(TextOutputTest, ClearScreenTakesTheCurrentColoursAndGoesHome) {
  Ui.Pc.SetCursor(10, 10);
  Ui.Pc.WriteText("text");
  Ui.Pc.SetColors(15, 4);
  Ui.Pc.ClearScreen();
  for (const platform::Cell& cell : Machine.Screen.Cells) {
    ASSERT_EQ(cell.Char, ' ');
    ASSERT_EQ(cell.Attr, 0x4F);
  }
  EXPECT_EQ(Text().CursorRow(), 1);
  EXPECT_EQ(Text().CursorColumn(), 1);
}

TEST_F(TextOutputTest, CursorStaysOnTheScreenAndTheLastTextIsKept) {
  Ui.Pc.SetCursor(0, 0);
  EXPECT_EQ(Text().CursorRow(), 1);
  EXPECT_EQ(Text().CursorColumn(), 1);
  Ui.Pc.SetCursor(30, 99);
  EXPECT_EQ(Text().CursorRow(), 25);
  EXPECT_EQ(Text().CursorColumn(), 80);
  Ui.Pc.SetCursor(10, 1);
  Ui.Pc.WriteLine("Thanks");
  // Empty writes must not replace the last text, even where they end a line.
  Ui.Pc.WriteText("");
  Ui.Pc.WriteLine("");
  EXPECT_EQ(Text().LastText(), "Thanks");
}

TEST_F(TextOutputTest, SourceLiteralsBecomeCodePage437) {
  static_assert("┌─┐▓"_dos == std::string_view("\xDA\xC4\xBF\xB2"));
  // Three of these characters take 3 bytes each in UTF-8, 10 bytes in all; after conversion each
  // character is one byte.
  static_assert("a░▒█"_dos.size() == 4);
  EXPECT_EQ(platform::Cp437ToUtf8("\x18\x19\xB0\xFA\xF9\x7F"), "↑↓░·∙⌂");
  // Every code but 0 (a blank, as the font draws it) comes back from its glyph.
  std::string all;
  for (int code = 1; code < 256; ++code) all += static_cast<char>(code);
  EXPECT_EQ(platform::Utf8ToCp437(platform::Cp437ToUtf8(all)), all);
  // A character that code page 437 does not have becomes a question mark.
  EXPECT_EQ(platform::Utf8ToCp437("€"), "?");
}

}  // namespace
}  // namespace kx::testing
