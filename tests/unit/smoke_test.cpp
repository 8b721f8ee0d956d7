/*
 * Checks when writing to the last cell scrolls the screen, and the conversion between source
 * literals and code page 437.
 */
#include "platform/cp437.h"
#include "platform/pc.h"
#include "support/program_test.h"

namespace kx::testing {
namespace {

class TextOutputTest : public ProgramTest {};

TEST_F(TextOutputTest, WriteEndingAtLastCellDoesNotScrollButNewLineDoes) {
  SetCursor(25, 1);
  WriteText(std::string(80, 'x'));
  SetCursor(1, 1);
  WriteText("top");
  EXPECT_EQ(platform::ScreenRow(Machine.Screen, 1).substr(0, 3), "top");
  // The y fills the last cell and its new line scrolls: the row of x moves to 24 and row 25 turns
  // blank.
  SetCursor(25, 80);
  WriteLine("y");
  EXPECT_EQ(platform::ScreenRow(Machine.Screen, 24).substr(0, 3), std::string(3, 'x'));
  EXPECT_EQ(platform::ScreenRow(Machine.Screen, 25), std::string(80, ' '));
}

TEST_F(TextOutputTest, SourceLiteralsBecomeCodePage437) {
  EXPECT_EQ("┌─┐▓"_dos, std::string_view("\xDA\xC4\xBF\xB2"));
  EXPECT_EQ(platform::Cp437ToUtf8("\x18\x19"), "↑↓");
}

}  // namespace
}  // namespace kx::testing
