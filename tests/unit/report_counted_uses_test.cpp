// The reports' loop over a file read whole finds the uses, and notes the records, that the
// record-at-a-time path finds, under either counting rule: the same uses in the same order,
// with the same figures, and the same overflow.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/runtime_error.h"
#include "usage_report/counted_uses.h"

namespace kx::usage_report {
namespace {

struct Found {
  std::vector<CountedUse> Uses;
  FileProblems Problems;
  bool Overflow = false;  // stopped by a use too long for 32-bit minutes
};

struct Collect {
  std::vector<CountedUse>* Uses;
  void Take(const CountedUse& use) { Uses->push_back(use); }
};

// Both rules: a period's ends in minutes, or its days.
struct Period {
  PeriodMoments Moments;
  ReportPeriod Days;
};

Found ByWords(std::string_view bytes, const Period& period, CountingRule rule) {
  Found found;
  try {
    if (rule == CountingRule::WholeUses)
      FoldWholeUses(bytes, period.Days, Collect{&found.Uses}, found.Problems);
    else
      FoldUsesWithin(bytes, period.Moments, Collect{&found.Uses}, found.Problems);
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Code, error_code::kOverflow);
    found.Overflow = true;
  }
  return found;
}

Found ByRecords(std::string_view bytes, const Period& period, CountingRule rule) {
  Found found;
  if (rule == CountingRule::WholeUses) {
    RealnessCheck check;
    const auto visit = [&](const CountedRecord& r) {
      found.Uses.push_back({r.Record, r.Days, SpanOf(r.Record, r.Days), r.Minutes});
    };
    const auto take = [&](const CountedRecord& r) { TakeCounted(r, check, found.Problems, visit); };
    try {
      found.Problems.LeftOut += VisitCountedBytes(bytes, period.Days, take).LeftOut;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Code, error_code::kOverflow);
      found.Overflow = true;
    }
    return found;
  }
  SharedDates shared;
  const auto within = [&](const UsageRecord& r, const RecordDayNumbers& days) {
    if (const std::optional<CountedUse> use = UseWithin(r, days, period.Moments))
      found.Uses.push_back(*use);
  };
  ForEachStoredRecord(
      bytes, [&](const UsageRecord& r) { TakeReadable(r, shared, found.Problems, within); });
  return found;
}

void ExpectSame(const Found& words, const Found& records) {
  EXPECT_EQ(words.Overflow, records.Overflow);
  if (words.Overflow || records.Overflow) return;  // what was noted before does not count
  EXPECT_EQ(words.Problems.LeftOut, records.Problems.LeftOut);
  EXPECT_EQ(words.Problems.Backward, records.Problems.Backward);
  EXPECT_EQ(words.Problems.Unreal, records.Problems.Unreal);
  ASSERT_EQ(words.Uses.size(), records.Uses.size());
  for (std::size_t i = 0; i < words.Uses.size(); ++i) {
    SCOPED_TRACE("use " + std::to_string(i));
    const CountedUse &a = words.Uses[i], &b = records.Uses[i];
    EXPECT_EQ(a.Record, b.Record);
    EXPECT_EQ(a.Days.StartDay, b.Days.StartDay);
    EXPECT_EQ(a.Days.StopDay, b.Days.StopDay);
    EXPECT_EQ(a.Span.Start, b.Span.Start);
    EXPECT_EQ(a.Span.Stop, b.Span.Stop);
    EXPECT_EQ(a.Minutes, b.Minutes);
  }
}

std::string Stored(const std::vector<UsageRecord>& records) {
  std::string bytes;
  for (const UsageRecord& r : records) {
    const UsageRecordBytes b = EncodeUsageRecord(r);
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return bytes;
}

UsageRecord Record(int year, int month, int day, int hour, int minute, int stopYear, int stopMonth,
                   int stopDay, int stopHour, int stopMinute) {
  const auto byte = [](int v) { return static_cast<std::uint8_t>(v); };
  return {static_cast<std::int16_t>(year),
          byte(day),
          byte(month),
          byte(minute),
          byte(hour),
          static_cast<std::int16_t>(stopYear),
          byte(stopDay),
          byte(stopMonth),
          byte(stopMinute),
          byte(stopHour)};
}

Period Days(int firstMonth, int firstDay, int firstYear, int lastMonth, int lastDay, int lastYear) {
  RequestedPeriod period;
  period.First =
      DayNumberOf(static_cast<std::int16_t>(firstMonth), static_cast<std::int16_t>(firstDay),
                  static_cast<std::int16_t>(firstYear));
  period.Last =
      DayNumberOf(static_cast<std::int16_t>(lastMonth), static_cast<std::int16_t>(lastDay),
                  static_cast<std::int16_t>(lastYear));
  return {PeriodMoments(period), period.Days()};
}

// The periods the cases run through: every day, one cut through the records' days, one day.
std::vector<Period> Periods() {
  const RequestedPeriod all = NamedPeriod("all", DayNumberOf(6, 1, 1997));
  return {{PeriodMoments(all), all.Days()},
          Days(3, 5, 1996, 3, 6, 1996),
          Days(3, 6, 1996, 3, 6, 1996),
          Days(1, 1, 1583, 3, 5, 1996)};
}

// Each case under both rules and through every period.
void ExpectSameEverywhere(const std::string& bytes, const std::string& trace) {
  for (const CountingRule rule : {CountingRule::WithinPeriod, CountingRule::WholeUses})
    for (const Period& period : Periods()) {
      SCOPED_TRACE(trace + (rule == CountingRule::WholeUses ? " whole" : " within") + " until " +
                   std::to_string(period.Moments.Until));
      ExpectSame(ByWords(bytes, period, rule), ByRecords(bytes, period, rule));
    }
}

TEST(CountedUsesTest, OddRecordsAreFoundAndNotedAsOneRecordAtATimeFindsThem) {
  const std::vector<UsageRecord> records = {
      Record(1996, 3, 5, 9, 0, 1996, 3, 5, 10, 30),    // plain
      Record(1996, 3, 5, 11, 0, 1996, 3, 5, 11, 0),    // no minutes
      Record(1996, 3, 5, 23, 30, 1996, 3, 6, 0, 30),   // across midnight, into the next day
      Record(1996, 3, 6, 0, 0, 1996, 3, 6, 23, 59),    // the whole of the day after
      Record(1996, 3, 6, 12, 0, 1996, 3, 6, 11, 59),   // stops before it starts
      Record(1996, 3, 7, 1, 0, 1996, 3, 6, 23, 0),     // stops the day before
      Record(1996, 3, 6, 10, 64, 1996, 3, 6, 11, 0),   // unreal minute: in order, span back
      Record(1996, 3, 6, 10, 0, 1996, 3, 6, 10, 70),   // unreal minute
      Record(1996, 3, 6, 25, 0, 1996, 3, 6, 26, 0),    // unreal hours
      Record(1996, 3, 6, 200, 0, 1996, 3, 6, 201, 5),  // an hour over 127
      Record(1996, 2, 30, 8, 0, 1996, 2, 30, 9, 0),    // unreal date
      Record(1996, 13, 6, 8, 0, 1996, 13, 6, 9, 0),    // month 13
      Record(1996, 0, 0, 8, 0, 1996, 0, 0, 9, 0),      // month and day 0
      Record(1582, 12, 31, 8, 0, 1582, 12, 31, 9, 0),  // a year no report reads
      Record(1996, 3, 6, 8, 0, 1582, 3, 6, 9, 0),      // a stop no report reads
      Record(-4, 3, 6, 8, 0, -4, 3, 6, 9, 0),          // a negative year
      Record(2004, 3, 6, 8, 0, 2004, 3, 6, 9, 0),      // eight years on: the same place
      Record(1996, 3, 6, 8, 0, 2004, 3, 6, 9, 0),      // eight years long
      Record(12020, 3, 6, 8, 0, 12020, 3, 6, 9, 0),    // a year of five digits
      Record(1996, 3, 5, 23, 59, 1996, 3, 7, 0, 0),    // over a whole day
      Record(1996, 3, 5, 0, 0, 1996, 3, 5, 0, 0),      // no minutes at the period's start
      Record(1996, 3, 6, 23, 59, 1996, 3, 6, 23, 59),  // no minutes at its end
  };
  // In the order given, and each record twice in a row (a run of the same dates).
  std::vector<UsageRecord> twice;
  for (const UsageRecord& r : records) twice.insert(twice.end(), 2, r);
  ExpectSameEverywhere(Stored(records), "once");
  ExpectSameEverywhere(Stored(twice), "twice");
  // Too long for 32-bit minutes, forwards or backwards: the reports' rule stops there.
  for (const UsageRecord& r : {Record(1583, 1, 1, 0, 0, 9999, 12, 31, 23, 59),
                               Record(9999, 12, 31, 23, 59, 1583, 1, 1, 0, 0)})
    ExpectSameEverywhere(Stored({records[0], r, records[1]}), "too long");
}

// Runs of records that share their dates, as a recorder writes them, broken by odd ones and
// by files out of order; with a torn record at the end.
TEST(CountedUsesTest, RandomFilesAreFoundAndNotedAsOneRecordAtATimeFindsThem) {
  std::mt19937 random(20261226);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const auto odd = [&](int usual, int low, int high) {
    return pick(0, 15) == 0 ? pick(low, high) : usual;
  };
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<UsageRecord> records;
    int day = pick(1, 28), month = pick(1, 12), year = pick(0, 10) == 0 ? 1582 : 1996;
    while (records.size() < 300) {
      if (pick(0, 4) == 0) {
        day = day % 28 + 1;
        if (day == 1) month = month % 12 + 1;
      }
      const int start = pick(0, 1439), length = pick(0, 20) == 0 ? -pick(1, 90) : pick(0, 120);
      const int stop = start + length, stopDayOffset = stop >= 1440 ? 1 : stop < 0 ? -1 : 0;
      const int stopClock = stop - stopDayOffset * 1440;
      records.push_back(Record(odd(year, -3, 1600), odd(month, 0, 255), odd(day, 0, 255),
                               odd(start / 60, 0, 255), odd(start % 60, 0, 255), year, month,
                               std::clamp(day + stopDayOffset, 0, 255), odd(stopClock / 60, 0, 255),
                               odd(stopClock % 60, 0, 255)));
    }
    if (trial % 3 == 0) std::shuffle(records.begin(), records.end(), random);
    std::string bytes = Stored(records);
    bytes.append(static_cast<std::size_t>(pick(0, 11)), '\x07');
    ExpectSameEverywhere(bytes, "trial " + std::to_string(trial));
  }
}

}  // namespace
}  // namespace kx::usage_report
