// Keys, the mouse and the terminal's life as the running program sees them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>

#include "pty_session.h"
#include "screen_checks.h"
#include "xterm_keys.h"

namespace kx::e2e {
namespace {

void StartOnMainScreen(PtySession& session, const Environment& environment = {}) {
  session.Start(environment);
  ASSERT_TRUE(session.WaitForText("File:", 21)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());
}

TEST(TerminalInputTest, EscFFromATerminalWithoutModifierReportsOpensTheFileMenu) {
  PtySession session;
  StartOnMainScreen(session);
  session.Send(kAltF);
  EXPECT_TRUE(session.WaitForText("Select Data File", 3)) << session.Screen();
}

TEST(TerminalInputTest, AKittyAltTapActivatesTheMenuBar) {
  PtySession session;
  StartOnMainScreen(session);
  const ScreenCell before = session.Cell(1, 3);
  session.Send("\x1b[57443u\x1b[57443;3:3u");  // left Alt down, then up, in one read
  ASSERT_TRUE(session.WaitStable());
  const ScreenCell title = session.Cell(1, 3);
  EXPECT_EQ(title.Text, "F");
  EXPECT_NE(title.Background, before.Background) << "the first title is highlighted";
  session.Send("\x1b[13u");  // Enter, as kitty reports it
  EXPECT_TRUE(session.WaitForText("Select Data File", 3)) << session.Screen();
}

TEST(TerminalInputTest, AClickOnATitleOpensItsMenu) {
  PtySession session;
  StartOnMainScreen(session);
  session.Send(Press(1, 10) + Release(1, 10));  // on "Report", in one read
  EXPECT_TRUE(session.WaitForText("Simple Total")) << session.Screen();
}

// GNU screen holds a lone Esc back until the next key and sends both in one piece.
TEST(TerminalInputTest, AnEscGluedToF2IsEscapeThenF2) {
  PtySession session;
  StartOnMainScreen(session);
  session.Send(kAltF);
  ASSERT_TRUE(session.WaitForText("Select Data File", 3)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());
  session.Send(std::string(kEscape) + kF2);  // Esc closes the menu, F2 opens the calendar
  ASSERT_TRUE(session.WaitForText("Su Mo Tu We Th Fr Sa", 9)) << session.Screen();
  EXPECT_EQ(session.Screen().find("Select Data File"), std::string::npos) << session.Screen();
}

// The button went up outside the window, so the terminal never reported the release: the
// next key counts as that release, and then as itself.
TEST(TerminalInputTest, AKeyAfterAPressWhoseReleaseWasLostStillWorks) {
  PtySession session;
  StartOnMainScreen(session);
  session.Send(Press(1, 3));  // on "File", never released
  ASSERT_TRUE(session.WaitForText("Select Data File", 3)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());
  session.Send("x");  // released on the title, the pull-down stays open: x chooses Exit
  EXPECT_EQ(session.WaitExit(), 0) << session.Screen();
}

TEST(TerminalInputTest, ASmallTerminalShowsAMessageUntilItIsLargeEnoughThenRepaints) {
  PtySession session;
  StartOnMainScreen(session);
  session.Resize(20, 60);
  ASSERT_TRUE(session.WaitForText("at least 80 x 25")) << session.Screen();
  session.Resize(30, 100);
  ASSERT_TRUE(session.WaitForText("Program Usage Time Reporter", 6)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());
  EXPECT_NE(session.Row(21).find("File:"), std::string::npos);
  EXPECT_EQ(session.Row(26), std::string(100, ' ')) << "nothing is left below the screen";
}

// What is typed at a terminal too small to show the screen is not acted on later: an F2
// typed at 80 x 24 must not open the calendar the moment the window reaches 80 x 25.
TEST(TerminalInputTest, KeysTypedWhileTheTerminalIsTooSmallAreDiscarded) {
  PtySession session;
  StartOnMainScreen(session);
  session.Resize(24, 80);
  ASSERT_TRUE(session.WaitForText("at least 80 x 25")) << session.Screen();
  session.Send(kAltF);
  session.Send(kF2);
  session.Send(Press(1, 10));
  ASSERT_TRUE(session.WaitStable());
  session.Resize(25, 80);
  ASSERT_TRUE(session.WaitForText("File:", 21)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());
  EXPECT_EQ(session.Screen().find("Su Mo Tu"), std::string::npos) << session.Screen();
  EXPECT_EQ(session.Screen().find("Select Data File"), std::string::npos) << session.Screen();
  EXPECT_EQ(session.Screen().find("Simple Total"), std::string::npos) << session.Screen();
  session.Send(kAltF);  // and the keyboard works again
  EXPECT_TRUE(session.WaitForText("Select Data File", 3)) << session.Screen();
}

// Started at 80 x 24 the program asks the terminal for 80 x 25 once. Where the terminal
// stays small, the message says how to leave, and F10 leaves at once; where it took the
// size, leaving gives the first one back, unless the user has made it another since.
TEST(TerminalInputTest, AtEightyByTwentyFourItAsksForTheRowItNeeds) {
  const std::string ask = "\x1b[8;25;80t";
  const std::string giveBack = "\x1b[8;24;80t";
  {
    SCOPED_TRACE("the terminal stays small, inside tmux");
    PtySession session;
    session.Start({{"TMUX", "/tmp/tmux-1000/default,1,0"}}, 24, 80);
    ASSERT_TRUE(
        session.WaitForText("Please make the terminal at least 80 x 25 (it is 80 x 24).", 1))
        << session.Screen();
    EXPECT_TRUE(session.WaitForText("F10 or Ctrl+C leaves Kronalyx.", 2)) << session.Screen();
    EXPECT_TRUE(session.WaitForText("tmux", 3)) << session.Screen();
    session.Send("q");
    session.Send(kEscape);
    ASSERT_TRUE(session.WaitStable());
    EXPECT_FALSE(session.WaitExit(0ms)) << "a key other than F10 ended the program";
    session.Send(kF10);
    EXPECT_EQ(session.WaitExit(), 0) << session.Screen();
    EXPECT_FALSE(session.AlternateScreen());
    EXPECT_TRUE(session.CursorVisible());
    const std::string& out = session.Output();
    EXPECT_EQ(out.find(ask), out.rfind(ask)) << "asked more than once";
    EXPECT_NE(out.find(ask), std::string::npos);
    EXPECT_EQ(out.find(giveBack), std::string::npos) << "a size it never changed was set";
  }
  {
    SCOPED_TRACE("started with SIGINT ignored, Ctrl+C is not offered");
    PtySession session;
    session.Start({}, 24, 80, "/usr/bin/perl",
                  {"-e", "$SIG{INT} = 'IGNORE'; exec @ARGV or exit 127", KRONALYX_BINARY});
    EXPECT_TRUE(session.WaitForText("F10 leaves Kronalyx.", 2)) << session.Screen();
    session.Send(kF10);
    EXPECT_EQ(session.WaitExit(), 0) << session.Screen();
  }
  struct Case {
    const char* Name;
    int RowsAfter, ColumnsAfter;  // the user's own resize after the terminal took 80 x 25
    bool GivenBack;
  };
  for (const Case& c : {Case{"the terminal took 80 x 25", 25, 80, true},
                        Case{"then the user made it larger", 30, 100, false}}) {
    SCOPED_TRACE(c.Name);
    PtySession session;
    session.Start({}, 24, 80);
    ASSERT_TRUE(session.WaitForText("at least 80 x 25")) << session.Screen();
    ASSERT_NE(session.Output().find(ask), std::string::npos);
    session.Resize(25, 80);  // as the terminal does what was asked
    ASSERT_TRUE(session.WaitForText("File:", 21)) << session.Screen();
    if (c.RowsAfter != 25) session.Resize(c.RowsAfter, c.ColumnsAfter);
    ASSERT_TRUE(session.WaitStable());
    session.Send(kF10);
    ASSERT_EQ(session.WaitExit(), 0) << session.Screen();
    const std::string& out = session.Output();
    const std::size_t back = out.rfind(giveBack);
    EXPECT_EQ(back != std::string::npos && back > out.rfind("\x1b[?1049l"), c.GivenBack);
  }
}

TEST(TerminalInputTest, NoColorGivesTheMonochromeSchemeInBoldAndReverse) {
  PtySession session;
  StartOnMainScreen(session, {{"NO_COLOR", "1"}});
  bool anyColour = false, anyReverse = false;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell cell = session.Cell(row, column);
      anyColour |= cell.Foreground != -1 || cell.Background != -1;
      anyReverse |= cell.Reverse;
    }
  }
  EXPECT_FALSE(anyColour);
  EXPECT_TRUE(anyReverse);
}

TEST(TerminalInputTest, CtrlCEndsWithAFailureAndTheTerminalRestored) {
  PtySession session;
  StartOnMainScreen(session);
  session.Send("\x03");
  EXPECT_EQ(session.WaitExit(), 128 + SIGINT);
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.CursorVisible());
}

TEST(TerminalInputTest, CtrlZLeavesTheTerminalAndRepaintsOnReturn) {
  PtySession session;
  StartOnMainScreen(session);
  const std::size_t before = session.Output().size();
  session.Send("\x1a");
  // Without a job-control shell the stop is ignored and the program comes straight back.
  ASSERT_TRUE(session.WaitStable());
  const std::string after = session.Output().substr(before);
  const std::size_t left = after.find("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(after.find("\x1b[?1049h", left), std::string::npos);
  EXPECT_TRUE(session.AlternateScreen());
  EXPECT_NE(session.Row(6).find("Program Usage Time Reporter"), std::string::npos);
}

TEST(TerminalInputTest, WithoutATerminalItSaysSoAndExitsWithStatusTwo) {
  const std::string command = std::string(KRONALYX_BINARY) + " </dev/null >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace kx::e2e
