// The program in a real xterm with its default settings, on a virtual X display, driven by
// synthetic key presses: with xterm's defaults Alt+F arrives as the text "æ" unless the
// program turns "meta sends escape" on, and that setting must be as it was afterwards. Inside
// tmux or screen the setting cannot reach xterm, and "æ" itself must be Alt+F; 80 x 24,
// which xterm does not let a program enlarge, must still let F10 out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "x_terminal.h"

namespace kx::e2e {
namespace {

class XtermE2eTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Terminal.DisplayUp()) << "Xvfb did not start"; }

  // xterm with its defaults but for the given resources, titled so its window can be found.
  std::vector<std::string> Xterm(const std::string& geometry,
                                 const std::vector<std::string>& resources = {}) {
    std::vector<std::string> command = {"xterm", "-geometry", geometry, "-title", Terminal.Title()};
    for (const std::string& r : resources) command.insert(command.end(), {"-xrm", r});
    command.push_back("-e");
    return command;
  }

  XTerminal Terminal;
};

struct MetaCase {
  const char* Name;
  std::vector<std::string> Resources;
  std::string AltFAfterwards;  // what xterm sends for Alt+F once the program has ended
};

TEST_F(XtermE2eTest, AltFOpensTheFileMenuAndMetaSendsEscapeIsPutBackAsItWas) {
  const MetaCase cases[] = {
      {"xterm's defaults", {}, " c3 a6\n"},
      {"meta sends escape set by the user", {"XTerm*metaSendsEscape: true"}, " 1b 66\n"},
  };
  for (const MetaCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(Terminal.Start(Xterm("80x25", c.Resources))) << "the program never came to rest";
    // Alt+F opens the File menu, and x chooses its Exit: the program ends with status 0.
    ASSERT_TRUE(Terminal.Keys("alt+f x"));
    EXPECT_EQ(Terminal.WaitForFile("status"), std::string("0\n"))
        << "Alt+F did not open the File menu";
    ASSERT_TRUE(Terminal.Keys("alt+f"));
    EXPECT_EQ(Terminal.WaitForFile("after"), c.AltFAfterwards);
  }
}

// Alt+H opens the Help menu; Right wraps from it to File, whose Exit x chooses. Without the
// menu open, neither key does anything on the main screen and the program keeps running.
TEST_F(XtermE2eTest, AltHOpensTheHelpMenuInXtermsDefaults) {
  ASSERT_TRUE(Terminal.Start(Xterm("80x25")));
  ASSERT_TRUE(Terminal.Keys("alt+h Right x"));
  EXPECT_EQ(Terminal.WaitForFile("status"), std::string("0\n"))
      << "Alt+H did not open the Help menu";
}

// xterm opens at 80 x 24 and by default refuses a program's request to resize it: the
// message stays, and F10 leaves from it at once.
TEST_F(XtermE2eTest, AtEightyByTwentyFourF10LeavesFromTheMessage) {
  ASSERT_TRUE(Terminal.Start(Xterm("80x24")));
  EXPECT_EQ(Terminal.ProgramTerminalSize(), "24 80\n");
  ASSERT_TRUE(Terminal.Keys("q Escape F10"));
  EXPECT_EQ(Terminal.WaitForFile("status"), std::string("0\n")) << "F10 did not end the program";
  EXPECT_EQ(Terminal.WaitForFile("size-after"), std::string("24 80\n"));
}

// tmux or GNU screen in a stock xterm: "meta sends escape" stops at the multiplexer, so
// Alt+F comes as "æ". The window has a row more than the screen for tmux's status line.
TEST_F(XtermE2eTest, AltFOpensTheFileMenuInsideTmuxAndScreen) {
  const std::string f = Terminal.Folder().string();
  const std::string socket = f + "/tmux.sock";
  const std::string program = "'KRONALYX_DRIVE_C=" + f + "/drive " + KRONALYX_BINARY +
                              "; echo $? > " + f + "/inner-status'";
  struct KillServer {
    std::string Command;
    ~KillServer() { [[maybe_unused]] int ignored = std::system(Command.c_str()); }
  } killServers{"tmux -S " + socket + " kill-server >/dev/null 2>&1; SCREENDIR=" + f +
                "/screen screen -X quit >/dev/null 2>&1"};
  std::filesystem::create_directories(Terminal.Folder() / "screen");
  std::filesystem::permissions(Terminal.Folder() / "screen", std::filesystem::perms::owner_all);
  std::ofstream(Terminal.Folder() / "screenrc") << "startup_message off\nautodetach off\n";
  struct Case {
    const char* Name;
    std::string Geometry, Inner;
  };
  const Case cases[] = {
      {"tmux", "80x26", "tmux -S " + socket + " -f /dev/null new-session " + program},
      {"GNU screen", "80x25",
       "env -u STY SCREENDIR=" + f + "/screen screen -U -c " + f + "/screenrc sh -c " + program},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(Terminal.Start(Xterm(c.Geometry), c.Inner));
    EXPECT_EQ(Terminal.ProgramTerminalSize(), "25 80\n");
    ASSERT_TRUE(Terminal.Keys("alt+f x"));
    EXPECT_EQ(Terminal.WaitForFile("inner-status"), std::string("0\n"))
        << "Alt+F did not open the File menu";
  }
}

}  // namespace
}  // namespace kx::e2e
