/*
 * Writes data files of chosen bytes and checks what the reader makes of them, from the record
 * count at opening to the minutes summed over a period. The steps in between are also called on
 * their own with records built in memory: clock and date words are split, the two dates become day
 * numbers, and day numbers give minutes and period membership. RecordDays may give nothing, so its
 * result is asserted before the days are used. Handle numbers serve as evidence of closing,
 * because a file left open would keep handle 1 from the next one.
 */
#include "usage/record_reader.h"

#include <cstdint>
#include <string>
#include <vector>

#include "dates/date_arith.h"
#include "dialogs/program_dates.h"
#include "platform/pc.h"
#include "platform/runtime_error.h"
#include "support/program_test.h"
#include "support/record_bytes.h"
#include "usage/period_arithmetic.h"

namespace kx::testing {
namespace {

class UsageFileTest : public ProgramTest {
 protected:
  // Every record of the file, read as a report reads them.
  std::vector<UsageRecord> ReadAll(const std::string& name) {
    // The file is a local, so it is closed on return and a test may open the same name again
    // straight away.
    UsageFile file = OpenUsageFile(Pc().Drive, name);
    std::vector<UsageRecord> out;
    VisitStoredRecords(file, [&](const UsageRecord& record) { out.push_back(record); });
    return out;
  }
  // What the period's records add up to, as the simple total reads them.
  static std::int32_t SumOfMinutes(UsageFile& file, const ReportPeriod& period) {
    std::int32_t sum = 0;
    // The tally returned here is dropped, so a record left out shows up only as minutes missing
    // from the sum.
    VisitCountedRecords(file, period,
                        [&](const CountedRecord& counted) { sum += counted.Minutes; });
    return sum;
  }
  // Gives 0 when the body raises nothing, so a missing overflow fails the caller's comparison. An
  // exception of another type passes through and fails the test itself.
  std::int16_t OverflowCode(const std::function<void()>& body) {
    try {
      body();
    } catch (const RuntimeError& failure) {
      return failure.Code;
    }
    return 0;
  }
};

// Ten minutes before midnight and twenty after it, across a change of day, month and year at once.
const UsageRecord kMidnight = Use("12-31-1996 23:50", "01-01-1997 00:20");
const UsageRecord kMorning = Use("01-05-1997 09:05", "01-05-1997 14:30");

TEST_F(UsageFileTest, RecordCountIsWholeRecordsOnly) {
  AddRawDataFile("EMPTY.KXD", "");
  // One byte short of a 12-byte record, so 11 / 12 gives a count of 0.
  AddRawDataFile("SHORT.KXD", std::string(11, '\x07'));
  // 25 bytes: two records and a last byte that is never read.
  AddRawDataFile("TWO.KXD", RecordBytes({kMidnight, kMorning}) + "\xFF");
  EXPECT_EQ(OpenUsageFile(Pc().Drive, "EMPTY.KXD").RecordCount(), 0);
  EXPECT_EQ(OpenUsageFile(Pc().Drive, "SHORT.KXD").RecordCount(), 0);
  EXPECT_EQ(ReadAll("TWO.KXD"), (std::vector<UsageRecord>{kMidnight, kMorning}));
}

TEST_F(UsageFileTest, RecordsAcrossChunksComeBackInFileOrder) {
  std::vector<UsageRecord> records;
  for (int i = 0; i < 9000; ++i) {
    UsageRecord r = kMorning;
    // Start years repeat after 8000 records, but 8000 % 60 is 20, so the stop minutes of records 0
    // and 8000 differ. All 9000 records are therefore distinct, and a chunk repeated or out of
    // place cannot go unnoticed.
    r.StartYear = static_cast<std::int16_t>(1600 + i % 8000);
    r.StopMinute = static_cast<std::uint8_t>(i % 60);
    records.push_back(r);
  }
  AddDataFile("MANY.KXD", records);
  EXPECT_EQ(ReadAll("MANY.KXD"), records);
}

TEST_F(UsageFileTest, MissingFileIsCreatedEmptyAndExistingFilesAreNotChanged) {
  AddDataFile("KEPT.KXD", {kMidnight});
  EXPECT_EQ(OpenUsageFile(Pc().Drive, "GONE.KXD").RecordCount(), 0);
  EXPECT_TRUE(std::filesystem::exists(DataDirectory() / "GONE.KXD"));
  EXPECT_EQ(std::filesystem::file_size(DataDirectory() / "GONE.KXD"), 0u);
  ReadAll("KEPT.KXD");
  EXPECT_EQ(std::filesystem::file_size(DataDirectory() / "KEPT.KXD"), 12u);
}

TEST_F(UsageFileTest, FilesOf32767RecordsOrMoreRaiseOverflowAndAreClosed) {
  AddRawDataFile("LARGEST.KXD", std::string(32766 * 12, '\0'));
  AddRawDataFile("TOOBIG.KXD", std::string(32767 * 12, '\0'));
  // 40000 does not fit in 16 bits and would wrap to -25536, so a count narrowed before the limit
  // is checked could slip under it. TOOBIG.KXD covers the other side: 32767 still fits, yet is
  // refused.
  AddRawDataFile("HUGE.KXD", std::string(40000 * 12 + 5, '\0'));
  EXPECT_EQ(OpenUsageFile(Pc().Drive, "LARGEST.KXD").RecordCount(), 32766);
  EXPECT_EQ(OverflowCode([] { OpenUsageFile(Pc().Drive, "TOOBIG.KXD"); }), error_code::kOverflow);
  EXPECT_EQ(OverflowCode([] { OpenUsageFile(Pc().Drive, "HUGE.KXD"); }), error_code::kOverflow);
  // The refused files were closed again: the next open gets the first handle.
  EXPECT_EQ(OpenUsageFile(Pc().Drive, "LARGEST.KXD").Handle(), 1);
}

TEST_F(UsageFileTest, FileIsClosedWhenItGoesOutOfScope) {
  AddDataFile("A.KXD", {kMidnight});
  { UsageFile file = OpenUsageFile(Pc().Drive, "A.KXD"); }
  UsageFile again = OpenUsageFile(Pc().Drive, "A.KXD");
  EXPECT_EQ(again.Handle(), 1);
}

TEST_F(UsageFileTest, MidnightRecordIsThirtyMinutesAndCountsOnlyWithBothDays) {
  const auto days = RecordDays(kMidnight);
  ASSERT_TRUE(days);
  EXPECT_EQ(days->StartDay, Date2Julian("12-31-1996"));
  EXPECT_EQ(days->StopDay, Date2Julian("01-01-1997"));
  EXPECT_EQ(IntervalMinutes(kMidnight, days->StartDay, days->StopDay), 30);
  struct Period {
    const char* First;
    const char* Last;
    bool Counted;
  };
  // The middle two periods each hold just one of the record's days, so a test for mere overlap
  // would wrongly accept them. The last has its bounds reversed and counts nothing.
  for (const Period& p :
       {Period{"12-31-1996", "01-01-1997", true}, Period{"12-31-1996", "12-31-1996", false},
        Period{"01-01-1997", "01-01-1997", false}, Period{"01-02-1997", "12-30-1996", false}}) {
    EXPECT_EQ(InPeriod(days->StartDay, days->StopDay, Date2Julian(p.First), Date2Julian(p.Last)),
              p.Counted)
        << p.First << " to " << p.Last;
  }
}

TEST_F(UsageFileTest, StopBeforeStartGivesNegativeMinutes) {
  const UsageRecord backwards = Use("03-04-1997 10:00", "03-04-1997 09:55");
  const auto days = RecordDays(backwards);
  ASSERT_TRUE(days);
  EXPECT_EQ(IntervalMinutes(backwards, days->StartDay, days->StopDay), -5);
}

TEST_F(UsageFileTest, February30IsTakenAsTheFormulaGivesIt) {
  UsageRecord r = Use("02-28-1997 10:00", "02-28-2000 10:00");
  // February 1997 has 28 days, so day 30 runs on to March 2. In the leap year 2000 it runs on only
  // to March 1.
  r.StartDay = 30;
  r.StopDay = 30;
  const auto days = RecordDays(r);
  ASSERT_TRUE(days);
  EXPECT_EQ(days->StartDay, Date2Julian("03-02-1997"));
  EXPECT_EQ(days->StopDay, Date2Julian("03-01-2000"));
}

TEST_F(UsageFileTest, DayNumbersAreThoseOfTheRecordsDateTexts) {
  // Also for out-of-range fields and words with the high bit set, which split with signs.
  const std::vector<std::int16_t> years = {1583, 1600, 1900, 1996, 2000, 2024, 9999, 11996, 32767};
  for (std::int16_t year : years) {
    for (int month = 0; month < 256; month += 3) {
      for (int day = 0; day < 256; day += 7) {
        UsageRecord r = kMorning;
        // Both ends get the same date, because a year refused at either end leaves out the whole
        // record. One text then decides the expected result.
        r.StartYear = r.StopYear = year;
        r.StartMonth = r.StopMonth = static_cast<std::uint8_t>(month);
        r.StartDay = r.StopDay = static_cast<std::uint8_t>(day);
        const UsageMoment m = StartMoment(r);
        const std::string text = MomentDate(m);
        const auto days = RecordDays(r);
        if (DateYear(text) < 1583) {
          EXPECT_FALSE(days) << text;
          continue;
        }
        ASSERT_TRUE(days) << text;
        EXPECT_EQ(days->StartDay, Date2Julian(text)) << year << " " << month << " " << day;
      }
    }
  }
}

TEST_F(UsageFileTest, WordsAreSplitSignedWithTruncation) {
  UsageRecord r = kMorning;
  r.StartMonth = 0x81;  // month * 256 + day = 0x8105, which is -32507
  r.StartDay = 0x05;
  r.StartHour = 0xFF;  // hour * 256 + minute = 0xFF3B, which is -197
  r.StartMinute = 0x3B;
  const UsageMoment m = StartMoment(r);
  // -32507 / 256 truncates to -126 and leaves -251. Rounding down, or taking the two bytes apart,
  // would give -127 and 5 instead.
  EXPECT_EQ(m.Month, -126);
  EXPECT_EQ(m.Day, -251);
  EXPECT_EQ(m.Hour, 0);
  EXPECT_EQ(m.Minute, -197);
  const UsageMoment valid = StopMoment(r);
  EXPECT_EQ(valid.Month, 1);
  EXPECT_EQ(valid.Day, 5);
  EXPECT_EQ(valid.Hour, 14);
  EXPECT_EQ(valid.Minute, 30);
}

TEST_F(UsageFileTest, ClockWordsWithTheHighBitSetCountAsSplitSigned) {
  UsageRecord r = kMorning;
  r.StartHour = 0xFF;  // 0xFF3B is -197: hour 0, minute -197
  r.StartMinute = 0x3B;
  const auto days = RecordDays(r);
  ASSERT_TRUE(days);
  // Both ends fall on the same day, so the minutes are 870 - (-197) = 1067. The file read below
  // must reach the same figure.
  EXPECT_EQ(IntervalMinutes(r, days->StartDay, days->StopDay), 14 * 60 + 30 + 197);
  AddDataFile("EDITOR.KXD", {r});
  UsageFile file = OpenUsageFile(Pc().Drive, "EDITOR.KXD");
  EXPECT_EQ(SumOfMinutes(file, {days->StartDay, days->StopDay}), 14 * 60 + 30 + 197);
}

TEST_F(UsageFileTest, YearsDate2JulianCannotTakeLeaveTheRecordOut) {
  UsageRecord zero{};
  EXPECT_FALSE(RecordDays(zero));
  UsageRecord early = kMorning;
  // Only the stop year is too early here; the start alone would be accepted.
  early.StopYear = 1582;
  EXPECT_FALSE(RecordDays(early));
  UsageRecord negative = kMorning;
  negative.StartYear = -2000;  // its date text would read 2000
  EXPECT_FALSE(RecordDays(negative));
  UsageRecord wrapped = kMorning;
  wrapped.StartYear = 10500;  // its date text would read 0500
  EXPECT_FALSE(RecordDays(wrapped));
  AddRawDataFile("ZEROS.KXD", std::string(24, '\0'));
  UsageFile file = OpenUsageFile(Pc().Drive, "ZEROS.KXD");
  // The period is wide enough that the two zero records are left out for their year 0, not for
  // lying outside it.
  const RecordTally tally = VisitCountedRecords(file, {0, 99999999}, [](const CountedRecord&) {});
  EXPECT_EQ(tally.Counted, 0);
  EXPECT_EQ(tally.LeftOut, 2);
  EXPECT_FALSE(HasEnded);
}

TEST_F(UsageFileTest, ArithmeticOutsideItsTypeRaisesOverflow) {
  // About 3.07 million days of 1440 minutes make some 4.4 billion, about twice what 32 bits with a
  // sign can hold.
  UsageRecord longest = Use("01-01-1583 00:00", "12-31-9999 23:59");
  const auto days = RecordDays(longest);
  ASSERT_TRUE(days);
  EXPECT_EQ(OverflowCode([&] { IntervalMinutes(longest, days->StartDay, days->StopDay); }),
            error_code::kOverflow);
  EXPECT_EQ(OverflowCode([] { AddMinutes(2147483000, 1000); }), error_code::kOverflow);
  EXPECT_EQ(OverflowCode([] { AddMinutes(-2147483000, -1000); }), error_code::kOverflow);
  // The largest sum that fits: one minute more would overflow.
  EXPECT_EQ(AddMinutes(2147483000, 647), 2147483647);
}

TEST(UsageTexts, SplitMinutesTruncatesTowardZero) {
  struct Case {
    std::int32_t Minutes, Hours, Rest;
  };
  // The negative cases tell truncation from rounding down: -65 gives -1 and -5, where rounding
  // down would give -2 and 55. Hours and rest still add up to the input, -1 * 60 - 5 = -65.
  for (const Case& c : {Case{125, 2, 5}, Case{59, 0, 59}, Case{60, 1, 0}, Case{-5, 0, -5},
                        Case{-65, -1, -5}, Case{1440, 24, 0}, Case{0, 0, 0}}) {
    const HoursAndMinutes split = SplitMinutes(c.Minutes);
    EXPECT_EQ(split.Hours, c.Hours) << c.Minutes;
    EXPECT_EQ(split.Minutes, c.Rest) << c.Minutes;
  }
}

}  // namespace
}  // namespace kx::testing
