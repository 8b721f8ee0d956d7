#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "recorder/activity/logind_activity.h"
#include "recorder/activity/user_activity.h"
#include "recorder/clock_watch.h"
#include "recorder/program_uses.h"
#include "recorder/watcher.h"
#include "support/program_test.h"
#include "unit/recorder_test_support.h"

namespace kx::testing {
namespace {

// The looks are told the time and the user's last activity, minute by minute.
class RecorderIdleTest : public RecorderTimeTest {
 protected:
  // The machine's clocks at a wall minute: boottime and monotonic as if it had run since then.
  static ClockReading Clocks(std::time_t wall, std::int64_t boot, std::int64_t slept = 0) {
    return {wall * 1000LL, boot * 1000LL - slept * 1000LL, boot * 1000LL};
  }
};

TEST_F(RecorderIdleTest, ASilenceEndsTheUseAtTheLastActivityAndActivityBeginsANewOne) {
  ProgramUses uses(DriveRoot, "EDITOR", 60);
  uses.Look(StepAt(At(0)), true, At(-5));  // started: that is activity enough
  uses.Look(StepAt(At(2)), true, At(1, 30));
  uses.Look(StepAt(At(3)), true, At(2, 30));
  EXPECT_TRUE(uses.InUse());
  uses.Look(StepAt(At(3, 40)), true, At(2, 30));  // a minute and ten seconds without any
  EXPECT_FALSE(uses.InUse());
  EXPECT_EQ(Records("EDITOR.KXD"), std::vector{Use(Moment(0), Moment(2))});
  uses.Look(StepAt(At(9)), true, At(2, 30));   // still away
  uses.Look(StepAt(At(10)), true, At(9, 50));  // back
  EXPECT_TRUE(uses.InUse());
  EXPECT_TRUE(uses.Finish(At(12)));
  EXPECT_EQ(Records("EDITOR.KXD"),
            (std::vector{Use(Moment(0), Moment(2)), Use(Moment(9), Moment(12))}));
}

// The change of the UTC offset falls at 10:05 UTC; local 11:05 is an hour ahead of UTC.
TEST_F(RecorderIdleTest, AUseIsSplitWhereTheUtcOffsetChangesAndOnlyThere) {
  const struct {
    std::string What;
    const char* Zone;
    std::optional<std::time_t> IdleAfter;
    std::optional<std::time_t> Activity;
    std::vector<UsageRecord> Expected;
  } cases[] = {
      {"to summer time",
       "XST0XDT-1,152/10:05,332/0",
       std::nullopt,
       std::nullopt,
       {Use(Moment(0), Moment(4)), Use(Moment(65), Moment(70))}},
      {"back to standard time",
       "XST0XDT-1,332/0,152/11:05",
       std::nullopt,
       std::nullopt,
       {Use(Moment(60), Moment(64)), Use(Moment(5), Moment(10))}},
      // The use ended before the change, though the look that ended it came after.
      {"idle before the change",
       "XST0XDT-1,152/10:04:30,332/0",
       60,
       At(2, 30),
       {Use(Moment(0), Moment(2))}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(DataDirectory());
    PinnedTimeZone zone(c.Zone);
    ProgramUses uses(DriveRoot, "EDITOR", c.IdleAfter);
    for (int minute = 0; minute < 10; ++minute) uses.Look(StepAt(At(minute)), true, c.Activity);
    EXPECT_TRUE(uses.Finish(At(10))) << c.What;
    EXPECT_EQ(Records("EDITOR.KXD"), c.Expected) << c.What;
  }
}

TEST_F(RecorderIdleTest, WhatTheRuleDoesNotTouch) {
  const struct {
    std::string What;
    std::optional<std::time_t> IdleAfter;
    std::optional<std::time_t> Activity;  // at every look
    std::vector<UsageRecord> Expected;
  } cases[] = {
      // A use that saw no activity after its start counts from its start to its start.
      {"no activity after the start", 60, At(-30), {Use(Moment(0), Moment(0))}},
      // Nothing can tell: the use is whole, as without the rule.
      {"no source", 60, std::nullopt, {Use(Moment(0), Moment(20))}},
      {"no rule", std::nullopt, At(-30), {Use(Moment(0), Moment(20))}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(DataDirectory());
    ProgramUses uses(DriveRoot, "EDITOR", c.IdleAfter);
    for (int minute = 0; minute <= 20; minute += 5) uses.Look(StepAt(At(minute)), true, c.Activity);
    EXPECT_TRUE(uses.Finish(At(20)));
    EXPECT_EQ(Records("EDITOR.KXD"), c.Expected) << c.What;
  }
}

TEST_F(RecorderIdleTest, TheClocksTellASleepFromAWallClockThatWasSet) {
  const struct {
    std::string What;
    ClockReading Before, After;
    ClockBreak Expected;
  } cases[] = {
      {"a second passed", Clocks(At(0), 100), Clocks(At(0, 1), 101), ClockBreak::None},
      {"slewing and drift",
       Clocks(At(0), 100),
       {At(0, 1) * 1000 + 900, 101000, 101000},
       ClockBreak::None},
      {"an hour asleep", Clocks(At(0), 100), Clocks(At(60, 1), 3701, 3600), ClockBreak::Slept},
      {"set back an hour", Clocks(At(60), 100), Clocks(At(0, 1), 101), ClockBreak::WallClockSet},
      {"set ahead an hour", Clocks(At(0), 100), Clocks(At(60, 1), 101), ClockBreak::WallClockSet},
  };
  for (const auto& c : cases) {
    ClockWatch watch;
    EXPECT_EQ(watch.Step(c.Before).Break, ClockBreak::None) << c.What;
    const ClockStep step = watch.Step(c.After);
    EXPECT_EQ(step.Break, c.Expected) << c.What;
    EXPECT_EQ(step.Now, c.After.Wall()) << c.What;
    if (c.Expected != ClockBreak::None) {
      EXPECT_EQ(step.LastBefore, c.Before.Wall()) << c.What;
    }
  }
}

// A sleep ends the use at the last look before it, with or without the idle rule; after it,
// the rule waits for activity, and without the rule the use goes on as a new one.
TEST_F(RecorderIdleTest, ASleepEndsTheUseAtTheLastMomentBeforeIt) {
  for (const std::optional<std::time_t> idleAfter :
       {std::optional<std::time_t>(60), std::optional<std::time_t>()}) {
    std::filesystem::remove_all(DataDirectory());
    ProgramUses uses(DriveRoot, "EDITOR", idleAfter);
    ClockWatch clocks;
    uses.Look(clocks.Step(Clocks(At(0), 1000)), true, At(0));
    uses.Look(clocks.Step(Clocks(At(3), 1180)), true, At(3));
    // The lid closed right after; an hour later it opens, and nothing is typed yet.
    uses.Look(clocks.Step(Clocks(At(64), 4841, 3600)), true, At(3));
    EXPECT_EQ(uses.InUse(), !idleAfter);
    uses.Look(clocks.Step(Clocks(At(65), 4901, 3600)), true, At(64, 30));
    EXPECT_TRUE(uses.InUse());
    EXPECT_TRUE(uses.Finish(At(70)));
    EXPECT_EQ(Records("EDITOR.KXD"),
              (std::vector{Use(Moment(0), Moment(3)), Use(Moment(64), Moment(70))}));
  }
}

TEST_F(RecorderIdleTest, AWallClockSetBackNeverStopsAUseBeforeItsStart) {
  ProgramUses uses(DriveRoot, "EDITOR");
  ClockWatch clocks;
  uses.Look(clocks.Step(Clocks(At(90), 1000)), true, std::nullopt);
  uses.Look(clocks.Step(Clocks(At(95), 1300)), true, std::nullopt);
  uses.Look(clocks.Step(Clocks(At(35), 1360)), true, std::nullopt);  // set back an hour
  uses.Look(clocks.Step(Clocks(At(40), 1660)), true, std::nullopt);
  EXPECT_TRUE(uses.Finish(At(40)));
  EXPECT_EQ(Records("EDITOR.KXD"),
            (std::vector{Use(Moment(90), Moment(95)), Use(Moment(35), Moment(40))}));
}

// logind's hint, through the seam that stands in for D-Bus.
class ScriptedIdleHints : public IdleHintReader {
 public:
  explicit ScriptedIdleHints(std::optional<IdleHint>& hint) : Hint(hint) {}
  std::optional<IdleHint> Read(std::string& why) override {
    if (!Hint) why = "no session";
    return Hint;
  }

 private:
  std::optional<IdleHint>& Hint;
};

TEST_F(RecorderIdleTest, AWatchOnLogindsIdleHintGivesTheSameTwoUses) {
  std::optional<IdleHint> hint = IdleHint{false, 1};
  std::vector<std::unique_ptr<ActivitySource>> sources;
  sources.push_back(std::make_unique<LogindActivity>(std::make_unique<ScriptedIdleHints>(hint)));
  std::vector<std::string> said;
  auto say = [&](const std::string& s) { said.push_back(s); };
  UserActivity activity(std::move(sources), say);
  Watcher watcher(DriveRoot, {{"FIREFOX", {"firefox"}}}, say, 60);
  auto look = [&](std::time_t now) {
    activity.NewLook();
    watcher.Look(StepAt(now), {"firefox"}, [&](const WatchedProgram& program) {
      return activity.Of(program.DosName, {}, now);  // a graphical program: no terminal
    });
  };
  auto idleSince = [](std::time_t when) { return IdleHint{true, when * 1000000ULL}; };
  look(At(0));
  look(At(2));
  hint = idleSince(At(2, 30));  // the session says its user went away
  look(At(3));
  EXPECT_EQ(watcher.InUse(), std::set<std::string>{"FIREFOX"});
  look(At(4));
  EXPECT_TRUE(watcher.InUse().empty());
  look(At(8));
  hint = IdleHint{false, At(9) * 1000000ULL};  // and back
  look(At(9));
  EXPECT_TRUE(watcher.Finish(At(12)));
  EXPECT_EQ(Records("FIREFOX.KXD"),
            (std::vector{Use(Moment(0), Moment(2)), Use(Moment(9), Moment(12))}));
  EXPECT_TRUE(said.empty());

  // No session, and a hint never set, tell nothing: the use is whole, and that is said once.
  std::filesystem::remove_all(DataDirectory());
  Watcher whole(DriveRoot, {{"FIREFOX", {"firefox"}}}, say, 60);
  hint.reset();
  for (int minute = 0; minute < 5; ++minute) {
    if (minute == 3) hint = IdleHint{false, 0};
    activity.NewLook();
    whole.Look(StepAt(At(minute)), {"firefox"}, [&](const WatchedProgram& program) {
      return activity.Of(program.DosName, {}, At(minute));
    });
  }
  EXPECT_TRUE(whole.Finish(At(5)));
  EXPECT_EQ(Records("FIREFOX.KXD"), std::vector{Use(Moment(0), Moment(5))});
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0],
            "no activity can be read for FIREFOX (terminal: no controlling terminal; logind: no "
            "session): its uses are recorded whole, as without --idle-after");
}

}  // namespace
}  // namespace kx::testing
