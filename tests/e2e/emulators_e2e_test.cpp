// The program in tmux (as xterm-256color and as tmux-256color) and in GNU screen, cell for cell
// as libvterm shows the same steps: the main screen, a pull-down opened with Alt+F, the
// calendar, a help page and a click on the menu bar. A terminal that repeats only ASCII, or
// ignores REP, must show exactly what one that repeats everything shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "pty_session.h"
#include "screen_checks.h"
#include "tmux_session.h"
#include "xterm_keys.h"

namespace kx::e2e {

// Names the emulator in test names and failures.
inline void PrintTo(Emulator emulator, std::ostream* out) { *out << EmulatorName(emulator); }

namespace {

struct Step {
  std::string Bytes;  // what the terminal sends
  std::string Text;   // shown on Row once the program has answered ("": wait until still)
  int Row = 0;
};

struct Scenario {
  const char* Name;
  std::vector<Step> Steps;
  Environment Settings = {};  // for libvterm's run and the emulator's alike
};

const std::vector<Scenario>& Scenarios() {
  static const std::vector<Scenario> scenarios = {
      {"MainScreen", {}},
      {"AltFOpensTheFileMenu", {{kAltF, "Select Data File F4", 3}}},
      {"F2OpensTheCalendar", {{kF2, "Su Mo Tu We Th Fr Sa", 9}}},
      {"HelpSecondPage", {{kF1, "Page 1 of 3", 4}, {kPgDn, "Page 2 of 3", 4}}},
      {"AClickOnHelpOpensItsMenu", {{Press(1, 24), "", 0}, {Release(1, 24), "About", 0}}},
      // Bold and reverse, and blanks in the terminal's own colours that are erased.
      {"MonochromeCalendar", {{kF2, "Su Mo Tu We Th Fr Sa", 9}}, {{"NO_COLOR", "1"}}},
      // The line-drawing set and ASCII stand-ins of a locale that is not UTF-8.
      {"LocaleCCalendar", {{kF2, "Su Mo Tu We Th Fr Sa", 9}}, {{"LC_ALL", "C"}}},
  };
  return scenarios;
}

class EmulatorE2eTest : public ::testing::TestWithParam<std::tuple<Emulator, std::size_t>> {};

TEST_P(EmulatorE2eTest, ShowsWhatLibvtermShowsCellForCell) {
  const auto [emulator, index] = GetParam();
  const Scenario& scenario = Scenarios()[index];
  PtySession reference;
  TmuxSession session(emulator);
  reference.Start(scenario.Settings);
  session.Start(scenario.Settings);
  ASSERT_TRUE(reference.WaitForText("File:", 21)) << reference.Screen();
  ASSERT_TRUE(session.WaitForText("File:", 21)) << session.Screen();
  ASSERT_TRUE(reference.WaitStable());
  ASSERT_TRUE(session.WaitStable());
  for (const Step& step : scenario.Steps) {
    reference.Send(step.Bytes);
    session.Send(step.Bytes);
    if (!step.Text.empty()) {
      ASSERT_TRUE(reference.WaitForText(step.Text, step.Row)) << reference.Screen();
      ASSERT_TRUE(session.WaitForText(step.Text, step.Row)) << session.Screen();
    }
    ASSERT_TRUE(reference.WaitStable());
    ASSERT_TRUE(session.WaitStable());
  }

  const Snapshot expected = Take(reference);
  const std::vector<ScreenCell> shown = session.Cells();
  ASSERT_EQ(shown.size(), expected.size());
  int differences = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ScreenCell& want = expected[i];
    const ScreenCell& got = shown[i];
    if (!SameCell(want, got) && ++differences <= 5)
      ADD_FAILURE() << "cell " << i / 80 + 1 << "," << i % 80 + 1 << ": libvterm " << Describe(want)
                    << ", " << EmulatorName(emulator) << " " << Describe(got);
  }
  EXPECT_EQ(differences, 0) << "libvterm:\n"
                            << reference.Screen() << EmulatorName(emulator) << ":\n"
                            << session.Screen();
}

INSTANTIATE_TEST_SUITE_P(Emulators, EmulatorE2eTest,
                         ::testing::Combine(::testing::Values(Emulator::TmuxAsXterm,
                                                              Emulator::TmuxAsTmux,
                                                              Emulator::ScreenInTmux),
                                            ::testing::Range<std::size_t>(0, Scenarios().size())),
                         [](const ::testing::TestParamInfo<EmulatorE2eTest::ParamType>& param) {
                           return std::string(EmulatorName(std::get<0>(param.param))) + "_" +
                                  Scenarios()[std::get<1>(param.param)].Name;
                         });

// GNU screen at its default "altscreen off" keeps no picture for the program: leaving clears
// the screen, so the farewell and what follows start at the top of a clear window.
TEST(ScreenE2eTest, WithoutAnAlternateScreenTheFarewellStartsOnAClearScreen) {
  PtySession session;  // libvterm shows screen's own window
  const std::filesystem::path folder = session.DriveC() / "screen";
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  std::ofstream(session.DriveC() / "screenrc")
      << "startup_message off\nautodetach off\naltscreen off\n";
  session.Start({{"SCREENDIR", folder.string()}, {"STY", ""}}, 25, 80, "/usr/bin/screen",
                {"-U", "-c", (session.DriveC() / "screenrc").string(), "-T", "xterm-256color",
                 "/bin/sh", "-c", std::string(KRONALYX_BINARY) + "; echo the-prompt; sleep 60"});
  ASSERT_TRUE(session.WaitForText("File:", 21)) << session.Screen();
  ASSERT_TRUE(session.WaitStable());
  session.Send(kF10);
  ASSERT_TRUE(session.WaitForText("the-prompt")) << session.Screen();
  ASSERT_TRUE(session.WaitStable());
  EXPECT_EQ(session.Row(1).rfind("Thanks for using Kronalyx.", 0), 0u) << session.Screen();
  EXPECT_EQ(session.Row(2).rfind("the-prompt", 0), 0u) << session.Screen();
  for (int row = 3; row <= 25; ++row)
    EXPECT_EQ(session.Row(row), std::string(80, ' ')) << "row " << row << " keeps the picture:\n"
                                                      << session.Screen();
}

}  // namespace
}  // namespace kx::e2e
