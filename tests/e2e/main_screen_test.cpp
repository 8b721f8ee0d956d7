// The program as a person sees it in a real terminal: the main screen, the end, signals.
#include <gtest/gtest.h>

#include <csignal>

#include "pty_session.h"
#include "xterm_keys.h"

namespace kx::e2e {
namespace {

// Echo and line editing, as the user's shell needs them.
bool LineModesOn(const termios& settings) {
  return (settings.c_lflag & ECHO) != 0 && (settings.c_lflag & ICANON) != 0;
}

TEST(MainScreenTest, ShowsTheMainScreenAndEndsOnF10WithTheTerminalRestored) {
  PtySession session;
  session.Start();
  ASSERT_TRUE(session.WaitForText("Program Usage Time Reporter", 6)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());
  EXPECT_TRUE(session.AlternateScreen());
  EXPECT_FALSE(session.CursorVisible());
  EXPECT_EQ(session.Row(1).substr(0, 26), "  File  Report  Date  Help");
  std::string shade;
  for (int i = 0; i < 80; ++i) shade += "▓";
  EXPECT_EQ(session.Row(2), shade);
  EXPECT_NE(session.Row(21).find("File:No files"), std::string::npos);
  // The bar is black on light grey, as the colour scheme draws it.
  const ScreenCell bar = session.Cell(1, 5);
  EXPECT_EQ(bar.Foreground, 0);
  EXPECT_EQ(bar.Background, 7);
  EXPECT_FALSE(LineModesOn(session.LineSettings()));

  session.Send(kF10);
  ASSERT_EQ(session.WaitExit(), 0);
  EXPECT_TRUE(LineModesOn(session.LineSettings()));
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_EQ(session.Row(1).substr(0, 26), "Thanks for using Kronalyx.");
  const ScreenCell after = session.Cell(2, 1);
  EXPECT_EQ(after.Foreground, -1);
  EXPECT_EQ(after.Background, -1);
}

TEST(MainScreenTest, SigtermRestoresTheTerminalAndEndsWithAFailure) {
  PtySession session;
  session.Start();
  ASSERT_TRUE(session.WaitForText("File:", 21));
  EXPECT_FALSE(LineModesOn(session.LineSettings()));
  session.Signal(SIGTERM);
  const auto status = session.WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 128 + SIGTERM);
  EXPECT_TRUE(LineModesOn(session.LineSettings()));
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.CursorVisible());
  // Mouse reports and the kitty keyboard mode were switched off again.
  const std::string& out = session.Output();
  EXPECT_NE(out.rfind("\x1b[?1002l"), std::string::npos);
  EXPECT_NE(out.rfind("\x1b[<u"), std::string::npos);
}

}  // namespace
}  // namespace kx::e2e
