#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "recorder/open_use.h"
#include "recorder/use_record.h"
#include "support/program_test.h"
#include "support/record_bytes.h"
#include "unit/recorder_test_support.h"
#include "usage/record_append.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;

// Local time is the point here, so it is pinned to a zone with a known offset.
class RecorderUseTest : public ProgramTest {
 protected:
  fs::path File() { return DataDirectory() / "EDITOR.KXD"; }

  PinnedTimeZone Zone{"EST5"};
  // 01-01-1997 04:50 UTC, 12-31-1996 23:50 five hours west.
  static constexpr std::time_t kNewYearsEve = 852094200;
  const UsageRecord Other = Use("01-02-1997 09:00", "01-02-1997 10:30");
};

TEST_F(RecorderUseTest, MomentsAreLocalMinutesAsTheClockGivesThem) {
  EXPECT_EQ(UseRecord(kNewYearsEve, kNewYearsEve + 30 * 60),
            Use("12-31-1996 23:50", "01-01-1997 00:20"));
  // Under a minute: start and stop in the same minute.
  EXPECT_EQ(UseRecord(kNewYearsEve + 5, kNewYearsEve + 50),
            Use("12-31-1996 23:50", "12-31-1996 23:50"));
  // A clock set back: the stop before the start, as it was.
  EXPECT_EQ(UseRecord(kNewYearsEve, kNewYearsEve - 3600),
            Use("12-31-1996 23:50", "12-31-1996 22:50"));
}

// The record is on the disk from the start, and moves on in place, once a minute, whatever
// others append after it.
TEST_F(RecorderUseTest, AnOpenUseIsOneRecordWhoseStopMovesOnInPlace) {
  OpenUse use(DriveRoot, "EDITOR", kNewYearsEve);
  ASSERT_TRUE(use.Checkpoint(kNewYearsEve)) << use.Problem();
  EXPECT_EQ(RecordsOf(File()), std::vector{Use("12-31-1996 23:50", "12-31-1996 23:50")});
  AppendUsageRecords(File(), std::span(&Other, 1));

  // Within the minute nothing is written: with the file moved away, none is made again.
  fs::rename(File(), DriveRoot / "aside");
  EXPECT_TRUE(use.Checkpoint(kNewYearsEve + 59));
  EXPECT_FALSE(fs::exists(File()));
  fs::rename(DriveRoot / "aside", File());

  ASSERT_TRUE(use.Checkpoint(kNewYearsEve + 10 * 60 + 1));
  EXPECT_EQ(RecordsOf(File()), (std::vector{Use("12-31-1996 23:50", "01-01-1997 00:00"), Other}));
  ASSERT_TRUE(use.End(kNewYearsEve + 12 * 60));
  EXPECT_TRUE(use.Checkpoint(kNewYearsEve + 3600));  // an ended use keeps its stop
  EXPECT_EQ(RecordsOf(File()), (std::vector{Use("12-31-1996 23:50", "01-01-1997 00:02"), Other}));
  EXPECT_EQ(fs::file_size(File()), 24u);
}

// Whatever happened to the file meanwhile, the use is never lost and never written over
// another record.
TEST_F(RecorderUseTest, ARecordThatVanishedIsAddedAgainAndNeverWrittenOverAnother) {
  const struct {
    std::string What;
    std::function<void()> Change;
    std::vector<UsageRecord> Before;  // what stays ahead of the use
  } cases[] = {
      {"deleted", [&] { fs::remove(File()); }, {}},
      {"replaced", [&] { ReplaceUsageFile(File(), std::span(&Other, 1)); }, {Other}},
      {"cut", [&] { fs::resize_file(File(), 0); }, {}},
      {"overwritten in place",
       [&] { std::ofstream(File(), std::ios::binary) << RecordBytes({Other}); },
       {Other}},
  };
  for (const auto& c : cases) {
    fs::remove(File());
    OpenUse use(DriveRoot, "EDITOR", kNewYearsEve);
    ASSERT_TRUE(use.Checkpoint(kNewYearsEve)) << c.What;
    c.Change();
    ASSERT_TRUE(use.Checkpoint(kNewYearsEve + 60)) << c.What << ": " << use.Problem();
    std::vector<UsageRecord> expected = c.Before;
    expected.push_back(Use("12-31-1996 23:50", "12-31-1996 23:51"));
    EXPECT_EQ(RecordsOf(File()), expected) << c.What;
  }
}

TEST_F(RecorderUseTest, WhatCannotBeWrittenIsTriedAgainAndNothingUnreadableIsWritten) {
  constexpr std::time_t kYear1500 = -14831769600;
  OpenUse early(DriveRoot, "EDITOR", kYear1500);
  EXPECT_FALSE(early.Checkpoint(kNewYearsEve));
  EXPECT_NE(early.Problem().find("cannot be recorded"), std::string::npos) << early.Problem();
  EXPECT_FALSE(fs::exists(File()));

  fs::create_directories(File());  // a directory where the file should be
  OpenUse use(DriveRoot, "EDITOR", kNewYearsEve);
  EXPECT_FALSE(use.End(kNewYearsEve + 60));
  EXPECT_NE(use.Problem().find(File().string()), std::string::npos) << use.Problem();
  fs::remove(File());
  EXPECT_TRUE(use.Checkpoint(kNewYearsEve + 999)) << use.Problem();
  EXPECT_EQ(use.Problem(), "");
  EXPECT_EQ(RecordsOf(File()), std::vector{Use("12-31-1996 23:50", "12-31-1996 23:51")});
}

}  // namespace
}  // namespace kx::testing
