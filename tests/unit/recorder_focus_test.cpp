// Whether a program is in front, for --focus: its terminal's foreground group read from a
// /proc of the test's own, the focused window from a source the test sets, and what the
// recorder says when neither can tell. The X source itself, on an X server without a window
// manager and without one at all.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recorder/activity/program_focus.h"
#include "recorder/activity/x_window_focus.h"
#include "recorder/watcher.h"
#include "support/program_test.h"
#include "support/scoped_environment.h"
#include "unit/recorder_test_support.h"
#include "unit/virtual_display.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;

class SetWindow : public WindowFocusSource {
 public:
  explicit SetWindow(std::optional<pid_t> focused) : Focused(focused) {}
  std::optional<pid_t> FocusedProcess() override {
    ++Reads;
    return Focused;
  }
  std::string Missing() const override { return "X: DISPLAY is not set"; }
  std::optional<pid_t> Focused;
  int Reads = 0;
};

class RecorderFocusTest : public ProgramTest {
 protected:
  // A process of the test's /proc: its group, and its terminal's foreground group (no
  // terminal: tty 0). The name holds what a name may, parentheses and spaces too.
  void AddProcess(pid_t pid, pid_t group, pid_t foreground, bool terminal = true) {
    fs::create_directories(Proc / std::to_string(pid));
    std::ofstream(Proc / std::to_string(pid) / "stat")
        << pid << " (odd) name) S 1 " << group << " " << group << " " << (terminal ? 34816 : 0)
        << " " << (terminal ? foreground : -1) << " 4194560 0 0 0 0\n";
  }
  const fs::path Proc = DriveRoot / "proc";
};

TEST_F(RecorderFocusTest, AProgramIsInFrontInItsTerminalsForegroundOrWithTheFocusedWindow) {
  AddProcess(100, 100, 100);                // in its terminal's foreground
  AddProcess(200, 200, 300);                // stopped or in the background
  AddProcess(400, 400, 0, false);           // no terminal: a window, perhaps
  const std::optional<pid_t> noWindow = 0;  // X: no window has the focus
  const struct {
    std::vector<pid_t> Processes;
    std::optional<pid_t> Focused;  // nullopt: X cannot tell
    bool InFront;
    bool Told;
  } cases[] = {
      {{100}, std::nullopt, true, false},
      {{200}, std::nullopt, false, false},
      {{200, 100}, 999, true, false},  // one process in front is enough
      {{200}, 999, false, false},
      {{200}, 200, true, false},  // started from a terminal with &, its window focused
      {{400}, 400, true, false},
      {{400}, 999, false, false},
      {{400}, noWindow, false, false},
      {{400}, std::nullopt, true, true},    // nothing can tell: counted, and said
      {{404}, std::nullopt, false, false},  // ended since the look: nothing to tell
      {{404, 400}, std::nullopt, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "process " << c.Processes.front() << ", window " << c.Focused.value_or(-1));
    std::vector<std::string> said;
    auto window = std::make_unique<SetWindow>(c.Focused);
    SetWindow& source = *window;
    ProgramFocus focus(
        std::move(window), [&](const std::string& s) { said.push_back(s); }, Proc);
    for (int look = 0; look < 3; ++look) {
      focus.NewLook();
      EXPECT_EQ(focus.InFront("PROGRAM", c.Processes), c.InFront);
      EXPECT_EQ(focus.InFront("OTHER", c.Processes), c.InFront);
    }
    EXPECT_LE(source.Reads, 3);                // once a look at most, however many programs ask
    ASSERT_EQ(said.size(), c.Told ? 2u : 0u);  // once for each program
    if (c.Told) {
      EXPECT_EQ(said[0],
                "no focus can be read for PROGRAM (terminal: no controlling terminal; X: DISPLAY "
                "is not set): its uses are recorded while it runs, as without --focus");
    }
  }
}

class RecorderFocusIdleTest : public RecorderTimeTest {};

// With --idle-after too, a use runs while the program is in front and its user is active:
// going behind ends it at that look, a silence in front ends it at the last activity, and
// coming to the front begins a new one.
TEST_F(RecorderFocusIdleTest, AUseRunsWhileTheProgramIsInFrontAndItsUserIsActive) {
  Watcher watcher(
      DriveRoot, {{"EDITOR", {"vim"}}}, [](const std::string&) {}, 60);
  const struct {
    int Minute;
    bool InFront;
    int LastActive;
  } looks[] = {
      {0, true, 0},  {3, true, 3},    {4, false, 4},  // behind at 10:04
      {7, false, 7}, {8, true, 8},                    // in front again, active
      {9, true, 9},  {11, true, 9},                   // then a silence of two minutes
      {12, true, 9}, {15, false, 15},
  };
  for (const auto& l : looks)
    watcher.Look(
        StepAt(At(l.Minute)), {"vim"}, [&](const WatchedProgram&) { return At(l.LastActive); },
        [&](const WatchedProgram&) { return l.InFront; });
  watcher.Finish(At(16));
  const std::vector<UsageRecord> expected{Use(Moment(0), Moment(4)), Use(Moment(8), Moment(9))};
  EXPECT_EQ(Records("EDITOR.KXD"), expected);
}

// Each way the X source cannot tell says so; an X server with no window manager names no
// active window.
TEST(RecorderXFocusTest, WhatCannotBeReadIsNamed) {
  VirtualDisplay server;
  ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
  ScopedEnvironment environment;
  const struct {
    std::optional<std::string> Display;
    std::string X11;
    std::string Missing;
  } cases[] = {
      {std::nullopt, "libX11.so.6", "X: DISPLAY is not set"},
      {":kronalyx-none", "libX11.so.6", "X: cannot open the display :kronalyx-none"},
      {server.Name(), "libkronalyx-none.so.6", "X: the X library is not installed (libx11-6)"},
      {server.Name(), "libX11.so.6",
       "X: no window manager on " + server.Name() + " names the active window"},
  };
  for (const auto& c : cases) {
    environment.Set("DISPLAY", c.Display);
    XWindowFocus x(c.X11);
    EXPECT_EQ(x.FocusedProcess(), std::nullopt) << c.Missing;
    EXPECT_EQ(x.Missing(), c.Missing);
  }
}

}  // namespace
}  // namespace kx::testing
