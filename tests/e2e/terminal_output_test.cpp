// What the program sends a real terminal: REP only once the terminal proved it repeats a
// glyph, and in a locale that is not UTF-8 the line-drawing set with no byte above 7Fh.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "pty_session.h"
#include "xterm_keys.h"

namespace kx::e2e {
namespace {

std::string Repeat(std::string_view glyph, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += glyph;
  return out;
}

// The first frame does not wait for the probe's answers: with a terminal that answers
// nothing it is drawn all the same, without REP, and keys typed meanwhile count. An answer
// that comes late still turns REP on for the frames after it.
TEST(TerminalOutputTest, TheFirstFrameComesWithoutTheAnswersAndRepFollowsThem) {
  PtySession session;  // libvterm repeats any character, once it is let answer
  session.HoldAnswers = true;
  session.Start();
  ASSERT_TRUE(session.WaitForText("File:", 21)) << session.Screen();
  EXPECT_EQ(session.Row(2), Repeat("▓", 80));
  session.Send(kF1);  // typed before the answer came
  ASSERT_TRUE(session.WaitForText("Page 1 of 3", 4)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());
  EXPECT_FALSE(std::regex_search(session.Output(), std::regex("▓\x1b\\[[0-9]{2}b")))
      << "REP before the terminal proved it";
  session.ReleaseAnswers();
  ASSERT_TRUE(session.WaitStable());
  const std::size_t answered = session.Output().size();
  session.Send(kEscape);  // the help closes: the backdrop behind it is drawn again
  ASSERT_TRUE(session.WaitStable());
  EXPECT_TRUE(std::regex_search(session.Output().substr(answered), std::regex("▓\x1b\\[[0-9]{2}b")))
      << "no REP after the probe was answered";
  EXPECT_EQ(session.Row(25).substr(0, 4 * 3), "▓▓▓▓");
  EXPECT_EQ(session.Screen().find("Page 1 of 3"), std::string::npos) << session.Screen();
}

// Without an alternate screen (GNU screen's default, the console) the last picture would
// stay behind the prompt: the screen is cleared before the program leaves it.
TEST(TerminalOutputTest, LeavingClearsTheScreenBeforeTheNormalScreenComesBack) {
  PtySession session;
  session.Start();
  ASSERT_TRUE(session.WaitForText("File:", 21)) << session.Screen();
  session.Send(kF10);
  ASSERT_EQ(session.WaitExit(), 0);
  const std::string& out = session.Output();
  const std::size_t left = out.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  const std::size_t cleared = out.rfind("\x1b[H\x1b[2J", left);
  ASSERT_NE(cleared, std::string::npos);
  EXPECT_GT(cleared, out.rfind("File:")) << "cleared before the last frame";
  EXPECT_EQ(out.substr(cleared - 4, 4), "\x1b[0m") << "cleared in the terminal's colours";
}

TEST(TerminalOutputTest, ALocaleThatIsNotUtf8GetsTheLineDrawingSetAndReadableText) {
  PtySession session;
  session.Start({{"LC_ALL", "C"}});
  ASSERT_TRUE(session.WaitForText("File:", 21)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());
  for (char c : session.Output())
    ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "a byte outside ASCII was sent";
  // libvterm shows the set's checkerboard and lines in their Unicode forms.
  EXPECT_EQ(session.Row(2), Repeat("▒", 80));
  EXPECT_EQ(session.Row(3).substr(0, 2 * 3 + 7 * 3), "▒▒┌─────┐");
  EXPECT_NE(session.Row(6).find("Kronalyx 2.00  -  Program Usage Time Reporter"), std::string::npos)
      << session.Screen();
  EXPECT_NE(session.Row(21).find("File:No files"), std::string::npos);

  session.Send(kAltF);
  ASSERT_TRUE(session.WaitForText("Select Data File F4", 3)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());
  EXPECT_EQ(session.Row(2).substr(0, 23 * 3), "┌─────────────────────┐");
  EXPECT_EQ(session.Row(3).rfind("│ Select Data File F4 │", 0), 0u) << session.Row(3);

  session.Send(kEscape);
  ASSERT_TRUE(session.WaitStable());
  session.Send(kF10);
  ASSERT_EQ(session.WaitExit(), 0);
  EXPECT_EQ(session.Row(1).substr(0, 26), "Thanks for using Kronalyx.")
      << "the line after the end is plain text again";
}

}  // namespace
}  // namespace kx::e2e
