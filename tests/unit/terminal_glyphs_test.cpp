// What each code page 437 character becomes on a terminal, in UTF-8 and outside it, and the
// renderer's use of the line-drawing set.
#include "platform/terminal/terminal_glyphs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scripted/scripted_machine.h"
#include "platform/terminal/screen_renderer.h"

namespace kx::platform {
namespace {

// Looks for bytes 80h to 9Fh, which a terminal with an 8-bit character set may obey as controls.
// It suits single-byte sets only, since UTF-8 uses the same values inside ordinary characters.
// Without the casts a signed `char` would never reach 80h.
bool HasC1Byte(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) <= 0x9F) return true;
  return false;
}

TEST(TerminalGlyphsTest, Utf8GivesEachCodeItsGlyph) {
  const TerminalGlyphs glyphs("UTF-8");
  EXPECT_TRUE(glyphs.Utf8());
  EXPECT_EQ(glyphs.Of(0xB2).Bytes, "▓");
  EXPECT_EQ(glyphs.Of(0xC9).Bytes, "╔");
  EXPECT_FALSE(glyphs.Of(0xC9).LineDrawing);
  EXPECT_TRUE(TerminalGlyphs("utf8").Utf8());
}

// With `LineDrawing` set, `Bytes` is the letter to send while the terminal's line-drawing set is
// active: "q" then shows as a horizontal line.
struct GlyphRow {
  std::uint8_t Code;
  std::string Bytes;
  bool LineDrawing;
};

// Double lines fold into single ones, so C4h and CDh both become q. A character the charset has
// itself is preferred: F8h is B0h in ISO-8859-1, and only plain ASCII takes it from the
// line-drawing set, as f.
TEST(TerminalGlyphsTest, OutsideUtf8LinesAndShadesUseTheLineDrawingSetAndTheRestStaysReadable) {
  const std::vector<std::pair<std::string, std::vector<GlyphRow>>> charsets = {
      {"ANSI_X3.4-1968",
       {{'A', "A", false},  {0xC4, "q", true},  {0xCD, "q", true},  {0xB3, "x", true},
        {0xBA, "x", true},  {0xDA, "l", true},  {0xC9, "l", true},  {0xBF, "k", true},
        {0xD9, "j", true},  {0xC8, "m", true},  {0xC3, "t", true},  {0xB9, "u", true},
        {0xCB, "w", true},  {0xCA, "v", true},  {0xCE, "n", true},  {0xB0, "a", true},
        {0xB1, "a", true},  {0xB2, "a", true},  {0xF8, "f", true},  {0x82, "e", false},
        {0x18, "^", false}, {0x19, "v", false}, {0xDB, "#", false}, {0x00, " ", false},
        {0xFF, " ", false}}},
      {"ISO-8859-1",
       {{0x82, "\xE9", false},
        {0xF8, "\xB0", false},
        {0xC4, "q", true},
        {0xB2, "a", true},
        {0x18, "^", false}}},
  };
  for (const auto& [charset, rows] : charsets) {
    const TerminalGlyphs glyphs(charset);
    EXPECT_FALSE(glyphs.Utf8());
    for (const GlyphRow& row : rows) {
      // `int{}` makes the message show the code as a number, where a `std::uint8_t` would print as
      // a character.
      EXPECT_EQ(glyphs.Of(row.Code).Bytes, row.Bytes) << charset << " " << int{row.Code};
      EXPECT_EQ(glyphs.Of(row.Code).LineDrawing, row.LineDrawing)
          << charset << " " << int{row.Code};
    }
  }
}

TEST(TerminalGlyphsTest, EveryCodeIsOneCellAndNoneIsAC1Control) {
  // KOI8-R keeps its own box drawing in 80h to 9Fh: that must never be sent.
  for (const char* charset : {"ANSI_X3.4-1968", "ISO-8859-1", "KOI8-R", "ISO-8859-7"}) {
    const TerminalGlyphs glyphs(charset);
    // The counter is an `int` because a `std::uint8_t` would wrap from 255 to 0 and the loop would
    // never end.
    for (int code = 0; code < 256; ++code) {
      const std::string& bytes = glyphs.Of(static_cast<std::uint8_t>(code)).Bytes;
      EXPECT_EQ(bytes.size(), 1u) << charset << " " << code;
      EXPECT_FALSE(HasC1Byte(bytes)) << charset << " " << code;
      EXPECT_GE(static_cast<unsigned char>(bytes[0]), 0x20) << charset << " " << code;
      EXPECT_NE(bytes[0], '\x7f') << charset << " " << code;
    }
  }
}

class NarrowRendererTest : public ::testing::Test {
 protected:
  // Returns only the bytes of the frame that draws `Screen`. When `Settled`, `Before` is drawn
  // first and its output thrown away, so what remains is the difference between the two.
  std::string Frame() {
    std::string out;
    ScreenRenderer renderer(RendererOptions{ColorMode::Ansi16, false, 80, "ANSI_X3.4-1968"},
                            [&out](std::string_view bytes) { out += bytes; });
    if (Settled) renderer.Render(Before);
    out.clear();
    renderer.Render(Screen);
    return out;
  }
  void Put(int row, int column, std::string_view cp437) {
    for (char c : cp437) Screen.At(row, column++) = Cell{static_cast<std::uint8_t>(c), 0x07, false};
  }
  ScreenMemory Screen, Before;
  bool Settled = true;
};

TEST_F(NarrowRendererTest, LinesGoInTheLineDrawingSetAndEachFrameEndsInPlainText) {
  Put(3, 1, "\xDA\xC4\xC4\xBF");
  Put(4, 1, "\xB3x\xB3");
  // `\x0e` switches to the line-drawing set and `\x0f` back to text. The set stays active across
  // the line break, so the x of the left border needs no new switch, but the letter x in the
  // middle needs one on each side.
  EXPECT_EQ(Frame(), "\x1b[3H\x0elqqk\r\nx\x0fx\x0ex\x0f");
}

TEST_F(NarrowRendererTest, AFirstFrameOfEveryCodeSendsNoByteAbove7Fh) {
  Settled = false;
  // Fills the screen from row 1, column 1, 80 codes to a row: 255 lands on row 4, column 16.
  for (int code = 0; code < 256; ++code)
    Screen.At(1 + code / 80, 1 + code % 80).Char = static_cast<std::uint8_t>(code);
  const std::string frame = Frame();
  // `rfind` with position 0 tests for a prefix. `\x1b)0` must come this early because it loads the
  // line-drawing set that a later `\x0e` switches to.
  EXPECT_EQ(frame.rfind("\x1b[0m\x1b[H\x1b[2J\x1b)0\x0f", 0), 0u);
  for (char c : frame) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << frame;
  // The prefix already holds a `\x0f`, so once that check has passed the search always finds
  // something to index.
  EXPECT_EQ(frame[frame.find_last_of("\x0e\x0f")], '\x0f') << "it ends in plain text";
}

}  // namespace
}  // namespace kx::platform
