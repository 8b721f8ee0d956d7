// The menu bar through a real terminal: Alt+F as ESC f, a quick click on a title, a drag to an
// item and a release outside, with the screen under every pull-down given back.
#include <gtest/gtest.h>

#include <string>

#include "pty_session.h"
#include "screen_checks.h"
#include "xterm_keys.h"

namespace kx::e2e {
namespace {

class MenuE2eTest : public ::testing::Test {
 protected:
  // The main screen with the pointer parked in the corner, where it covers nothing we read.
  void StartAndSnapshot() {
    Session.Start();
    ASSERT_TRUE(Session.WaitForText("File:", 21)) << Session.Screen();
    ParkPointer(Session);
    Before = Take(Session);
  }

  PtySession Session;
  Snapshot Before;
};

TEST_F(MenuE2eTest, AltFOpensTheFileMenuAsDrawnAndEscapeGivesTheScreenBack) {
  StartAndSnapshot();
  Session.Send(kAltF);
  ASSERT_TRUE(Session.WaitForText("Select Data File F4", 3)) << Session.Screen();
  ASSERT_TRUE(Session.WaitStable());
  EXPECT_EQ(Session.Row(2).substr(0, 23 * 3), "┌─────────────────────┐");
  EXPECT_EQ(Session.Row(3).rfind("│ Select Data File F4 │", 0), 0u) << Session.Row(3);
  EXPECT_EQ(Session.Row(4).rfind("│ Delete Data File F5 │", 0), 0u) << Session.Row(4);
  EXPECT_EQ(Session.Row(5).substr(0, 23 * 3), "├─────────────────────┤");
  EXPECT_EQ(Session.Row(6).rfind("│ Exit F10            │", 0), 0u) << Session.Row(6);
  EXPECT_EQ(Session.Row(7).substr(0, 23 * 3), "└─────────────────────┘");
  // The title and the first item are highlighted; the shadow is dark grey on black.
  EXPECT_EQ(Session.Cell(1, 4).Background, 0);
  EXPECT_EQ(Session.Cell(3, 6).Background, 0);
  EXPECT_EQ(Session.Cell(4, 6).Background, 7);
  EXPECT_EQ(Session.Cell(3, 24).Foreground, 8);
  EXPECT_EQ(Session.Cell(3, 24).Background, 0);
  EXPECT_EQ(Session.Cell(8, 3).Background, 0);

  Session.Send(kEscape);
  ASSERT_TRUE(Session.WaitStable());
  ExpectRestored(Before, Session);
}

TEST_F(MenuE2eTest, AQuickClickOnATitleLeavesItsPullDownOpenForTheKeyboard) {
  StartAndSnapshot();
  Session.Send(Press(1, 10) + Release(1, 10));  // "Report", in one chunk
  ASSERT_TRUE(Session.WaitForText("Detailed to Printer F9", 5)) << Session.Screen();
  ASSERT_TRUE(Session.WaitStable());
  EXPECT_EQ(Session.Cell(3, 10).Background, 0) << "the first item is highlighted";
  EXPECT_EQ(Session.Cell(4, 10).Background, 7);

  Session.Send(kEscape);
  ASSERT_TRUE(Session.WaitStable());
  EXPECT_EQ(Session.Screen().find("Simple Total"), std::string::npos) << Session.Screen();
  ParkPointer(Session);
  ExpectRestored(Before, Session);
}

TEST_F(MenuE2eTest, ADragFromATitleToAnItemChoosesIt) {
  StartAndSnapshot();
  Session.Send(Press(1, 23));  // "Help"
  ASSERT_TRUE(Session.WaitForText("About F6", 5)) << Session.Screen();
  Session.Send(DragTo(2, 25));
  Session.Pump(50);
  Session.Send(DragTo(3, 25));
  Session.Pump(50);
  Session.Send(Release(3, 25));  // "Help F1"
  ASSERT_TRUE(Session.WaitForText("Page 1 of 3")) << Session.Screen();
}

TEST_F(MenuE2eTest, ReleasedOutsideThePullDownNothingIsChosen) {
  StartAndSnapshot();
  Session.Send(Press(1, 3));
  ASSERT_TRUE(Session.WaitForText("Exit F10", 6)) << Session.Screen();
  Session.Send(DragTo(12, 60));
  Session.Pump(50);
  Session.Send(Release(12, 60));
  ASSERT_TRUE(Session.WaitStable());
  EXPECT_EQ(Session.Screen().find("Exit F10"), std::string::npos) << Session.Screen();
  ParkPointer(Session);
  ExpectRestored(Before, Session);
}

}  // namespace
}  // namespace kx::e2e
