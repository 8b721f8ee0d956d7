// The program in a VTE terminal (xfce4-terminal) with its default settings, on a virtual X
// display: the terminal opens at 80 x 24 and keeps F10, F1 and Alt+letters for its own menus.
// The program asks for 80 x 25, which the terminal grants, and the Esc forms reach what the
// kept keys would: Esc f is Alt+F, Esc 0 is F10. The first size comes back at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "x_terminal.h"

namespace kx::e2e {
namespace {

using namespace std::chrono_literals;

bool SizeBecomes(const XTerminal& terminal, const std::string& size) {
  for (auto end = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(50ms))
    if (terminal.ScriptTerminalSize() == size) return true;
  return false;
}

TEST(VteE2eTest, XfceTerminalAtItsDefaultsGrowsToTheScreenAndTheEscFormsWork) {
  XTerminal terminal;
  ASSERT_TRUE(terminal.DisplayUp()) << "Xvfb did not start";
  // A session bus of its own; no server shared with other windows.
  const std::vector<std::string> xfce = {
      "dbus-run-session", "--", "xfce4-terminal", "--disable-server", "--title",
      terminal.Title(),   "-x"};
  struct Case {
    const char* Name;
    std::string Keys;  // xdotool key names, 300 ms apart: Esc and its key as a person types
  };
  for (const Case& c : {Case{"Esc f opens the File menu, x chooses Exit", "Escape f x"},
                        Case{"Esc 0 is F10", "Escape 0"}}) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(terminal.Start(xfce)) << "the program never came to rest";
    EXPECT_EQ(terminal.WaitForFile("size-before"), std::string("24 80\n"));
    EXPECT_TRUE(SizeBecomes(terminal, "25 80\n")) << "the terminal was not asked for 80 x 25";
    // The program sleeps again once the resize has been drawn.
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(terminal.Keys(c.Keys, 300));
    EXPECT_EQ(terminal.WaitForFile("status"), std::string("0\n")) << "the program did not end";
    EXPECT_TRUE(SizeBecomes(terminal, "24 80\n")) << "the first size was not given back";
  }
}

}  // namespace
}  // namespace kx::e2e
