/*
 * Checks how the recorder reads its command line. Most tests go through Parse, which builds an
 * argv and calls ParseRecorderOptions, and then compare the options returned or the text of the
 * RecorderUsageError thrown. The rule behind many of the cases is that the recorder's own options
 * end at the first plain word or at "--", and what follows belongs to the wrapped command. The
 * last test runs the built program instead, to see what it prints and its exit status.
 */
#include "recorder/recorder_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_test.h"
#include "unit/tool_process.h"

namespace kx::testing {
namespace {

using Mode = RecorderMode;

RecorderOptions Parse(std::vector<std::string> args) {
  // The program name goes in before any pointer is taken, as inserting later could move the
  // strings and leave argv dangling.
  args.insert(args.begin(), "kronalyx-record");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // As for main, argv ends in a null pointer that argc does not count.
  argv.push_back(nullptr);
  return ParseRecorderOptions(static_cast<int>(args.size()), argv.data());
}

TEST(RecorderOptionsTest, OptionsTakeTheirValueEitherWayAndTheCommandKeepsItsOwn) {
  const struct {
    std::vector<std::string> Args;
    // The type is spelled out because a member called Mode cannot also be declared with the alias
    // Mode: the name would change its meaning inside the struct.
    RecorderMode Mode;
    std::optional<std::string> Name;
    std::vector<std::string> Command;
  } cases[] = {
      {{"--name", "ed", "vim", "-n", "x"}, Mode::Wrap, "ed", {"vim", "-n", "x"}},
      {{"--name=ed", "--", "vim", "--name", "y"}, Mode::Wrap, "ed", {"vim", "--name", "y"}},
      {{"-ned", "vim"}, Mode::Wrap, "ed", {"vim"}},
      {{"--", "--help"}, Mode::Wrap, std::nullopt, {"--help"}},
      {{"vim", "--version"}, Mode::Wrap, std::nullopt, {"vim", "--version"}},
      {{"--help", "--bogus"}, Mode::Help, std::nullopt, {}},
      {{"-V"}, Mode::Version, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    const RecorderOptions o = Parse(c.Args);
    EXPECT_EQ(o.Mode, c.Mode) << c.Args.front();
    EXPECT_EQ(o.Name, c.Name) << c.Args.front();
    EXPECT_EQ(o.Command, c.Command) << c.Args.front();
  }
  // A repeated --watch adds to the lists, and -w is the same option. Each value is kept whole
  // here: "vim,gcc" stays one entry, not split at the comma.
  const RecorderOptions watch =
      Parse({"--interval=0.5", "--watch", "vim,gcc", "-w", "ED=code", "--watch-file=/w"});
  EXPECT_EQ(watch.Mode, Mode::Watch);
  // Exact comparison is fine, as 0.5 has an exact binary form.
  EXPECT_EQ(watch.IntervalSeconds, 0.5);
  EXPECT_EQ(watch.WatchLists, (std::vector<std::string>{"vim,gcc", "ED=code"}));
  EXPECT_EQ(watch.WatchFiles, std::vector<std::string>{"/w"});
  EXPECT_EQ(watch.IdleAfterMinutes, std::nullopt);  // off unless asked
  EXPECT_EQ(Parse({"--idle-after=5", "--watch", "vim"}).IdleAfterMinutes, 5);
  // 1440 is the highest value accepted, and --idle-after works with a wrapped command as well as
  // with a watch, unlike --interval.
  EXPECT_EQ(Parse({"-a", "1440", "--", "vim"}).IdleAfterMinutes, 1440);
  EXPECT_FALSE(watch.Focus);  // off unless asked, in both modes
  EXPECT_TRUE(Parse({"--focus", "--watch", "vim"}).Focus);
  const RecorderOptions wrapped = Parse({"--focus", "vim", "--focus"});
  EXPECT_TRUE(wrapped.Focus);
  EXPECT_EQ(wrapped.Command, (std::vector<std::string>{"vim", "--focus"}));  // the command's own
}

// Each message is only a part of the whole text, enough to tell that the refusal came for the
// right reason. The limits are tried from just outside, such as 1441 minutes, and a value with
// trailing text, such as "1s", is refused rather than read as 1.
TEST(RecorderOptionsTest, ArgumentsThatMakeNoSenseAreRefusedWithTheReason) {
  const struct {
    std::vector<std::string> Args;
    std::string Message;
  } cases[] = {
      {{}, "no command given"},
      {{"--"}, "no command given"},
      {{"--name"}, "--name needs a value"},
      {{"-n"}, "-n needs a value"},
      {{"--bogus", "vim"}, "unknown option --bogus"},
      {{"--bogus=1", "vim"}, "unknown option --bogus"},
      {{"-x", "vim"}, "unknown option -x"},
      {{"--watch", "vim", "--", "true"}, "--watch takes no command"},
      {{"--watch=vim", "--name", "x"}, "--watch takes no command and no --name"},
      {{"--interval", "2", "vim"}, "--interval is for --watch"},
      {{"--interval", "0", "--watch", "vim"}, "from 0.05 to 60, not 0"},
      {{"--interval", "61", "--watch", "vim"}, "from 0.05 to 60, not 61"},
      {{"--interval", "1s", "--watch", "vim"}, "not 1s"},
      {{"--idle-after", "0", "vim"}, "whole minutes from 1 to 1440, not 0"},
      {{"--idle-after", "1.5", "vim"}, "not 1.5"},
      {{"--idle-after", "1441", "--watch", "vim"}, "not 1441"},
  };
  for (const auto& c : cases) {
    try {
      Parse(c.Args);
      // Reached only when nothing was thrown; without it, arguments wrongly accepted would pass
      // unnoticed. The first case has no arguments, so front() needs the guard.
      ADD_FAILURE() << "accepted: " << (c.Args.empty() ? "" : c.Args.front());
    } catch (const RecorderUsageError& bad) {
      EXPECT_NE(std::string(bad.what()).find(c.Message), std::string::npos) << bad.what();
    }
  }
}

TEST(RecorderOptionsTest, HelpAndVersionAnswerAndExitZero) {
  const ToolRun help = RunProgram({ToolPath("kronalyx-record").string(), "--help"}, "");
  EXPECT_EQ(ExitCode(help.Status), 0);
  EXPECT_EQ(help.Out, RecorderHelp());
  // What a watch cannot see, and what to do about it.
  EXPECT_NE(help.Out.find("less than the interval"), std::string::npos);
  EXPECT_NE(help.Out.find("through the wrapper"), std::string::npos);
  const ToolRun version = RunProgram({ToolPath("kronalyx-record").string(), "--version"}, "");
  EXPECT_EQ(ExitCode(version.Status), 0);
  // The version macro must be a string literal, since it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(version.Out, "kronalyx-record " KRONALYX_VERSION "\n");
}

}  // namespace
}  // namespace kx::testing
