// The shell through a real terminal: help and its paging, the menu bar by keys and by a mouse
// drag, Delete and its failure, and Exit by the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pty_session.h"
#include "screen_checks.h"
#include "xterm_keys.h"

namespace kx::e2e {
namespace {

// Walks the three help pages by key and by mouse, then checks that Escape puts back the main
// screen cell for cell.
TEST(ShellE2eTest, HelpPagesAndEscapeRestoreTheMainScreen) {
  PtySession session;
  session.Start();
  ASSERT_TRUE(session.WaitForText("File:No files", 21)) << session.Screen();
  // Parked before the snapshot as well as before the comparison, so the reversed pointer cell is
  // the same in both.
  ParkPointer(session);
  const Snapshot before = Take(session);

  session.Send(kF1);
  ASSERT_TRUE(session.WaitForText("Kronalyx  Help", 4)) << session.Screen();
  EXPECT_TRUE(session.WaitForText("Page 1 of 3", 4));
  EXPECT_TRUE(session.WaitForText("To navigate through these Help screens", 6));
  session.Send(kPgDn);
  ASSERT_TRUE(session.WaitForText("Page 2 of 3", 4)) << session.Screen();
  EXPECT_TRUE(session.WaitForText("Select file <F4>.", 6));
  session.Send(kPgDn);
  ASSERT_TRUE(session.WaitForText("Page 3 of 3", 4)) << session.Screen();
  EXPECT_TRUE(session.WaitForText("Exit program <F10>.", 17));
  // The PgUp that follows shows whether this key was ignored: from page 3 it leads to page 2, but
  // had PgDn wrapped to page 1, PgUp could not show page 2.
  session.Send(kPgDn);  // past the last page: nothing
  session.Send(kPgUp);
  ASSERT_TRUE(session.WaitForText("Page 2 of 3", 4)) << session.Screen();
  // The page number may arrive before the rest of the frame, so single cells are read once the
  // output is still.
  ASSERT_TRUE(session.WaitStable());
  EXPECT_EQ(session.Cell(4, 69).Text, "↑");
  EXPECT_EQ(session.Cell(4, 69).Background, 9) << "the arrow boxes in the selected colours";

  Click(session, 4, 73);  // the down-arrow box
  ASSERT_TRUE(session.WaitForText("Page 3 of 3", 4)) << session.Screen();

  session.Send(kEscape);
  ASSERT_TRUE(session.WaitForText("File:No files", 21));
  // The click on the arrow left the pointer at row 4, column 73. Unparked, that cell and row 25,
  // column 80 would both differ from the snapshot.
  ParkPointer(session);
  ExpectRestored(before, session);
}

TEST(ShellE2eTest, AltFDownEnterChoosesDeleteAndDDeletes) {
  PtySession session;
  session.AddDataFile("WP.KXD");
  session.Start();
  ASSERT_TRUE(session.WaitForText("File:WP.KXD", 21)) << session.Screen();

  session.Send(kAltF);
  ASSERT_TRUE(session.WaitForText("Select Data File F4", 3)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());
  session.Send(kDown);
  // Down moves the highlight and brings no new text to wait for, so a fixed pause lets the program
  // take it before Enter.
  session.Pump(100);
  session.Send(kEnter);
  ASSERT_TRUE(session.WaitForText("To delete WP.KXD you must hit the \"D\" key", 12))
      << session.Screen();
  // Choosing the menu item has deleted nothing yet; the file goes after the confirming key.
  EXPECT_TRUE(std::filesystem::exists(session.DriveC() / "KRONALYX" / "WP.KXD"));
  ASSERT_TRUE(session.WaitStable());

  // Lower case counts too, though the prompt names a capital D.
  session.Send("d");
  ASSERT_TRUE(session.WaitForText("File:No selection", 21)) << session.Screen();
  EXPECT_FALSE(std::filesystem::exists(session.DriveC() / "KRONALYX" / "WP.KXD"));
  ASSERT_TRUE(session.WaitStable());
  EXPECT_EQ(session.Screen().find("To delete"), std::string::npos) << "the box is closed";
}

TEST(ShellE2eTest, AMouseDragOnTheBarChoosesAbout) {
  PtySession session;
  session.Start();
  ASSERT_TRUE(session.WaitForText("File:", 21)) << session.Screen();
  ParkPointer(session);
  const Snapshot before = Take(session);

  // The button stays down until the Release below, so the press, both motions and the release form
  // one drag.
  session.Send(Press(1, 23));  // on "Help"
  ASSERT_TRUE(session.WaitForText("About F6", 5)) << session.Screen();
  session.Send(DragTo(3, 25));
  session.Pump(50);
  // Row 5 is where "About F6" was found, so the release lands on that item and chooses it.
  session.Send(DragTo(5, 25));
  session.Pump(50);
  session.Send(Release(5, 25));
  ASSERT_TRUE(session.WaitForText("If you find this program useful,", 10)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());

  Click(session, 17, 38);  // "< OK >"
  ASSERT_TRUE(session.WaitStable());
  EXPECT_EQ(session.Screen().find("If you find"), std::string::npos) << session.Screen();
  ParkPointer(session);
  ExpectRestored(before, session);
}

TEST(ShellE2eTest, ExitFromTheMenuRestoresTheTerminalWithTheFarewell) {
  PtySession session;
  session.Start();
  ASSERT_TRUE(session.WaitForText("File:", 21)) << session.Screen();
  session.Send(kAltF);
  ASSERT_TRUE(session.WaitForText("Exit F10", 6)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());
  session.Send("x");
  ASSERT_EQ(session.WaitExit(), 0);
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.CursorVisible());
  // The alternate screen is already left here, so the farewell must stand on the terminal's normal
  // screen.
  EXPECT_NE(session.Screen().find("Thanks for using Kronalyx."), std::string::npos)
      << session.Screen();
}

TEST(ShellE2eTest, AFailedDeletionEscapedEndsTheProgramWithTheTerminalRestored) {
  PtySession session;
  session.AddDataFile("WP.KXD");
  session.Start();
  ASSERT_TRUE(session.WaitForText("File:WP.KXD", 21)) << session.Screen();
  session.Send(kF5);
  ASSERT_TRUE(session.WaitForText("Any other key will abort", 13)) << session.Screen();
  // Removed while the box waits for its key: the program has already selected the file, and now
  // its own deletion must fail.
  std::filesystem::remove(session.DriveC() / "KRONALYX" / "WP.KXD");
  ASSERT_TRUE(session.WaitStable());
  session.Send("D");
  ASSERT_TRUE(session.WaitForText("** An unknown error has occurred **", 11)) << session.Screen();
  EXPECT_TRUE(session.WaitForText("Fix problem and hit enter or Esc to abort", 12));
  ASSERT_TRUE(session.WaitStable());
  session.Send(kEnter);  // the deletion fails again: the box comes back
  // The box that comes back has the same text as the old one, so without this pause the wait below
  // could match the old box before the retry.
  session.Pump(300);
  ASSERT_TRUE(session.WaitForText("** An unknown error has occurred **", 11)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());

  session.Send(kEscape);
  // Aborting after the error gives status 1, where the normal exit by the menu gives 0.
  ASSERT_EQ(session.WaitExit(), 1);
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.CursorVisible());
  EXPECT_NE(session.Screen().find("** An unknown error has occurred **"), std::string::npos)
      << session.Screen();
}

}  // namespace
}  // namespace kx::e2e
