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

namespace kx::testing {
namespace {

using namespace std::chrono_literals;

// An X server of the test's own, on the first free display. -noreset: without it the server
// starts over whenever its last client leaves, and the recorder, connecting for each reading,
// is often the only one, so the idle time would start again at every reading.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int ends[2];
    if (::pipe(ends) != 0) return;
    Server = ::fork();
    if (Server == 0) {
      ::dup2(ends[1], 3);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-noreset", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ends[1]);
    char c = 0;
    while (::read(ends[0], &c, 1) == 1 && c != '\n') Number += c;
    ::close(ends[0]);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  ~VirtualDisplay() {
    if (Server <= 0) return;
    ::kill(Server, SIGTERM);
    ::waitpid(Server, nullptr, 0);
  }
  std::string Name() const { return Number.empty() ? "" : ":" + Number; }

 private:
  pid_t Server = -1;
  std::string Number;
};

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
