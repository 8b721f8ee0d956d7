// The catalogue, the reader and the date arithmetic in a program with no machine and no
// application state: a fresh process, where touching the machine would stop it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dates/date_arith.h"
#include "platform/drive_c.h"
#include "support/program_test.h"
#include "support/record_bytes.h"
#include "usage/catalogue.h"
#include "usage/record_reader.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;

void WriteRecords(const fs::path& file, const std::vector<UsageRecord>& records) {
  std::ofstream(file, std::ios::binary) << RecordBytes(records);
}

// 0 when every figure is the reports' own, else the number of the first that is not.
int ReadWithoutAMachine(const fs::path& root) {
  platform::DriveC drive(root);
  const std::vector<std::string> names = ListDataFiles(drive);
  if (names != std::vector<std::string>{"EDITOR.KXD", "GAME.KXD"}) return 1;
  const auto first = DayNumberOfDate("12-01-1996");
  const auto last = DayNumberOfDate("12-31-1996");
  if (!first || !last || DayNumberOfDate("12-31-1582")) return 2;
  UsageFile file = OpenUsageFile(drive, "EDITOR.KXD");
  std::int32_t sum = 0;
  const RecordTally tally = VisitCountedRecords(
      file, {*first, *last}, [&](const CountedRecord& counted) { sum += counted.Minutes; });
  if (tally.Counted != 2 || tally.LeftOut != 1 || sum != 30 + 125) return 3;
  return 0;
}

TEST(HeadlessReadingDeathTest, CatalogueReaderAndDatesNeedNoMachine) {
  const fs::path root =
      fs::temp_directory_path() / ("kronalyx-headless-" + std::to_string(::getpid()));
  fs::create_directories(root / "KRONALYX");
  UsageRecord early = Use("12-01-1996 09:00", "12-01-1996 09:30");
  early.StartYear = 1582;  // left out
  WriteRecords(root / "KRONALYX" / "EDITOR.KXD",
               {Use("12-01-1996 09:00", "12-01-1996 09:30"), early,
                Use("11-30-1996 23:00", "12-01-1996 01:00"),  // starts before the period
                Use("12-31-1996 10:00", "12-31-1996 12:05")});
  WriteRecords(root / "KRONALYX" / "GAME.KXD", {});
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child runs this whole test again, with a folder of its own pid, which it removes too.
  EXPECT_EXIT(
      {
        const int code = ReadWithoutAMachine(root);
        fs::remove_all(root);
        std::exit(code);
      },
      ::testing::ExitedWithCode(0), "");
  fs::remove_all(root);
}

}  // namespace
}  // namespace kx::testing
