// The X server's idle time, read through the libraries the recorder loads when it needs them,
// from an X server of the test's own (Xvfb) moved by a synthetic pointer motion (xdotool).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "recorder/activity/user_activity.h"
#include "recorder/activity/x_screensaver_activity.h"
#include "support/scoped_environment.h"
#include "unit/recorder_test_support.h"
#include "unit/virtual_display.h"

namespace kx::testing {
namespace {

using namespace std::chrono_literals;

// Each way the source cannot tell says so, and the recorder tells the user once, naming it.
TEST(RecorderXIdleTest, WhatCannotBeReadIsSaidOnce) {
  ScopedEnvironment environment;
  const struct {
    std::optional<std::string> Display;
    std::string X11;
    std::string Missing;
  } cases[] = {
      {std::nullopt, "libX11.so.6", "X: DISPLAY is not set"},
      {"", "libX11.so.6", "X: DISPLAY is not set"},
      {":kronalyx-none", "libX11.so.6", "X: cannot open the display :kronalyx-none"},
      {":0", "libkronalyx-none.so.6", "X: the X libraries are not installed (libx11-6, libxss1)"},
  };
  for (const auto& c : cases) {
    environment.Set("DISPLAY", c.Display);
    std::vector<std::unique_ptr<ActivitySource>> sources;
    sources.push_back(std::make_unique<XScreensaverActivity>(c.X11));
    std::vector<std::string> said;
    UserActivity activity(std::move(sources), [&](const std::string& s) { said.push_back(s); });
    for (int look = 0; look < 3; ++look) {
      activity.NewLook();
      EXPECT_EQ(activity.Of("FIREFOX", {}, std::time(nullptr)), std::nullopt) << c.Missing;
    }
    ASSERT_EQ(said.size(), 1u) << c.Missing;
    EXPECT_NE(said[0].find("; " + c.Missing + ")"), std::string::npos) << said[0];
  }
}

TEST(RecorderXIdleTest, TheIdleTimeOfTheDisplayIsTheLastInputToIt) {
  VirtualDisplay server;
  ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
  const ScopedEnvironment display({{"DISPLAY", server.Name()}});
  XScreensaverActivity x;

  // Untouched, the display goes idle.
  const auto until = std::chrono::steady_clock::now() + 30s;
  std::optional<std::time_t> last;
  while (std::chrono::steady_clock::now() < until) {
    last = x.LastActivity(std::time(nullptr));
    if (!last || *last <= std::time(nullptr) - 2) break;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(last) << x.Missing();
  EXPECT_LE(*last, std::time(nullptr) - 2);

  // A pointer motion makes it active again.
  const std::time_t moved = std::time(nullptr);
  const ToolRun motion = RunProgram({"xdotool", "mousemove", "17", "23"}, "");
  ASSERT_EQ(ExitCode(motion.Status), 0) << motion.Err;
  last = x.LastActivity(std::time(nullptr));
  ASSERT_TRUE(last) << x.Missing();
  EXPECT_GE(*last, moved - 1);
  EXPECT_LE(*last, std::time(nullptr));
}

}  // namespace
}  // namespace kx::testing
