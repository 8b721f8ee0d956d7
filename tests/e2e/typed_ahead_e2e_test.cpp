// Keys typed ahead: a command key and the keys after it arrive in one read, as they do from a
// fast typist, a slow link or a busy program. The dialog's flush discards every one of them,
// so the dialog waits for a key typed while it shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pty_session.h"
#include "xterm_keys.h"

namespace kx::e2e {
namespace {

struct TypedAhead {
  const char* Name;
  std::string Keys;   // in one write
  const char* Shows;  // the text of the dialog that must stay
  int Row;
};

// One case on a fresh program; an assertion that fails ends only this case.
void ExpectDialogWaits(const TypedAhead& c) {
  PtySession session;
  session.AddDataFile("WP.KXD");  // the only file, so it is selected
  session.Start();
  ASSERT_TRUE(session.WaitForText("File:WP.KXD", 21)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());
  const std::string statusLine = session.Row(21);

  session.Send(c.Keys);
  ASSERT_TRUE(session.WaitForText(c.Shows, c.Row)) << session.Screen();
  ASSERT_TRUE(session.WaitStable(500ms));
  EXPECT_TRUE(session.WaitForText(c.Shows, c.Row, 0ms)) << "the dialog closed\n"
                                                        << session.Screen();
  EXPECT_TRUE(std::filesystem::exists(session.DriveC() / "KRONALYX" / "WP.KXD"));
  EXPECT_FALSE(std::filesystem::exists(session.DriveC() / "LPT1.PRN")) << "printed";
  if (c.Keys.starts_with(kF3)) {
    session.Send(kEnter);  // typed now: closes the calendar on the day it opened with
    ASSERT_TRUE(session.WaitStable());
    EXPECT_EQ(session.Row(21), statusLine) << "the end date moved";
  }
}

TEST(TypedAheadE2eTest, EveryDialogDiscardsTheKeysTypedAheadOfIt) {
  const TypedAhead cases[] = {
      {"F5 then d", std::string(kF5) + "d", "you must hit the \"D\" key", 12},
      {"F9 then Enter", std::string(kF9) + kEnter, "Hit enter to print", 0},
      {"F7 then Enter", std::string(kF7) + kEnter, "Total time = ", 0},
      {"F8 then Enter", std::string(kF8) + kEnter, "Hrs:Min", 9},
      {"F1 then Enter", std::string(kF1) + kEnter, "Kronalyx  Help", 4},
      {"F6 then Enter", std::string(kF6) + kEnter, "If you find this program useful,", 10},
      {"F3 then Right, Enter", std::string(kF3) + kRight + kEnter, "Su Mo Tu We Th Fr Sa", 9},
      {"F4 then Enter", std::string(kF4) + kEnter, "Data  File", 10},
  };
  for (const TypedAhead& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectDialogWaits(c);
  }
}

}  // namespace
}  // namespace kx::e2e
