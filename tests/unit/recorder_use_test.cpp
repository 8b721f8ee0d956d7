#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "recorder/use_record.h"
#include "support/program_test.h"

namespace kx::testing {
namespace {

// Local time is the point here, so it is pinned to a zone with a known offset.
class RecorderUseTest : public ProgramTest {
 protected:
  RecorderUseTest() {
    if (const char* tz = std::getenv("TZ")) SavedTz = tz;
    ::setenv("TZ", "EST5", 1);
    ::tzset();
  }
  ~RecorderUseTest() override {
    if (SavedTz)
      ::setenv("TZ", SavedTz->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  std::optional<std::string> SavedTz;
  // 01-01-1997 04:50 UTC, 12-31-1996 23:50 five hours west.
  static constexpr std::time_t kNewYearsEve = 852094200;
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

TEST_F(RecorderUseTest, AClockBefore1583WritesNothing) {
  const auto file = DataDirectory() / "EDITOR.KXD";
  constexpr std::time_t kYear1500 = -14831769600;
  EXPECT_THROW(RecordUse(file, kYear1500, kNewYearsEve), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(file));
  RecordUse(file, kNewYearsEve, kNewYearsEve);
  EXPECT_EQ(std::filesystem::file_size(file), 12u);
}

}  // namespace
}  // namespace kx::testing
