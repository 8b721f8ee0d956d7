// The command line on a real terminal: --help and --version answer and exit without taking
// over the screen, --help shows where the program would look, and a bad command line or a
// terminal that cannot show the screen is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pty_session.h"

namespace kx::e2e {
namespace {

namespace fs = std::filesystem;

struct Answer {
  int Status;
  std::string Output;  // what the program wrote, lines ended by "\n"
};

Answer RunWith(PtySession& session, std::vector<std::string> arguments,
               const Environment& environment = {}) {
  session.Start(environment, 25, 80, KRONALYX_BINARY, std::move(arguments));
  const auto status = session.WaitExit();
  std::string output;
  for (char c : session.Output())
    if (c != '\r') output += c;
  EXPECT_EQ(output.find("\x1b[?1049h"), std::string::npos) << "the full screen was started";
  return {status.value_or(-1), output};
}

TEST(CommandLineE2eTest, AnswersWithoutStartingTheFullScreen) {
  struct Case {
    std::vector<std::string> Arguments;
    int Status;
    std::string Shows;
  };
  const std::vector<Case> cases = {
      {{"--version"}, 0, "kronalyx " KRONALYX_VERSION "\n"},
      {{"--help"}, 0, "Usage: kronalyx [--help | --version]\n"},
      {{"-h"}, 0, "Usage: kronalyx [--help | --version]\n"},
      {{"--vers"}, 0, "kronalyx " KRONALYX_VERSION "\n"},  // getopt_long's abbreviation
      {{"-V"}, 0, "kronalyx " KRONALYX_VERSION "\n"},
      {{"--colour"}, 2, "kronalyx: unknown option '--colour'\nTry 'kronalyx --help'.\n"},
      {{"-x"}, 2, "kronalyx: unknown option '-x'\n"},
      {{"--help=yes"}, 2, "kronalyx: unknown option '--help=yes'\n"},
      {{"EDITOR.KXD"}, 2, "kronalyx: unexpected argument 'EDITOR.KXD'\n"},
  };
  for (const Case& c : cases) {
    PtySession session;
    const Answer answer = RunWith(session, c.Arguments);
    EXPECT_EQ(answer.Status, c.Status) << c.Arguments[0];
    EXPECT_NE(answer.Output.find(c.Shows), std::string::npos) << c.Arguments[0] << " wrote:\n"
                                                              << answer.Output;
  }
}

TEST(CommandLineE2eTest, HelpShowsThePathsInEffect) {
  PtySession session;
  // The data directory is found without regard to case, as the program finds it.
  fs::create_directories(session.DriveC() / "Kronalyx");
  const Answer answer = RunWith(session, {"--help"}, {{"KRONALYX_LPT1", "|lp -d PDF"}});
  ASSERT_EQ(answer.Status, 0);
  const std::string drive = session.DriveC().string();
  EXPECT_NE(answer.Output.find("  drive C:         " + drive + "\n"), std::string::npos)
      << answer.Output;
  EXPECT_NE(answer.Output.find("  data directory:  " + drive + "/Kronalyx\n"), std::string::npos)
      << answer.Output;
  EXPECT_NE(answer.Output.find("  LPT1:            |lp -d PDF\n"), std::string::npos)
      << answer.Output;
  // Where a failed print command's own words are kept.
  EXPECT_NE(answer.Output.find("  LPT1 errors:     " + drive + "/LPT1.ERR "), std::string::npos)
      << answer.Output;
}

TEST(CommandLineE2eTest, HelpTellsWhereTheDefaultsLeadAndWhatIsMissing) {
  PtySession session;
  const fs::path data = session.DriveC() / "xdg";
  const Answer answer =
      RunWith(session, {"--help"},
              {{"KRONALYX_DRIVE_C", ""}, {"KRONALYX_LPT1", ""}, {"XDG_DATA_HOME", data.string()}});
  ASSERT_EQ(answer.Status, 0);
  const std::string drive = (data / "kronalyx" / "C").string();
  EXPECT_NE(answer.Output.find("  drive C:         " + drive + "\n"), std::string::npos)
      << answer.Output;
  EXPECT_NE(answer.Output.find("  data directory:  " + drive + "/KRONALYX (not there yet)\n"),
            std::string::npos)
      << answer.Output;
  EXPECT_NE(answer.Output.find("  LPT1:            " + drive + "/LPT1.PRN\n"), std::string::npos)
      << answer.Output;
  EXPECT_EQ(answer.Output.find("LPT1 errors"), std::string::npos) << answer.Output;
}

// A terminal that cannot place the cursor gets a word and status 2, and not a byte of the
// screen; one that terminfo does not know is trusted to be like the rest.
TEST(CommandLineE2eTest, ATerminalThatCannotPlaceTheCursorIsRefused) {
  PtySession session;
  const fs::path terminfo = session.DriveC() / "terminfo";
  const fs::path source = session.DriveC() / "printing.ti";
  std::ofstream(source) << "kx-printing|a printing terminal without cursor addressing,\n"
                           "\tam, cols#80,\n";
  const std::string compile = "tic -o " + terminfo.string() + " " + source.string();
  ASSERT_EQ(std::system(compile.c_str()), 0);
  struct Case {
    Environment Settings;
    std::string Says;
  };
  const std::vector<Case> cases = {
      {{{"TERM", "dumb"}}, "kronalyx: this terminal (TERM=dumb) cannot place the cursor"},
      {{{"TERM", ""}}, "kronalyx: TERM is not set"},
      {{{"TERM", "kx-printing"}, {"TERMINFO", terminfo.string()}},
       "kronalyx: this terminal (TERM=kx-printing) cannot place the cursor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Settings[0].second);
    PtySession run;
    const Answer answer = RunWith(run, {}, c.Settings);
    EXPECT_EQ(answer.Status, 2);
    EXPECT_EQ(answer.Output.find("\x1b"), std::string::npos) << "something was drawn";
    EXPECT_NE(answer.Output.find(c.Says), std::string::npos) << answer.Output;
  }
  PtySession unknown;
  unknown.Start({{"TERM", "kx-not-in-terminfo"}});
  EXPECT_TRUE(unknown.WaitForText("File:", 21)) << unknown.Screen();
}

}  // namespace
}  // namespace kx::e2e
