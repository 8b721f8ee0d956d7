/*
 * Checks the conversion between MM-DD-YYYY texts and day numbers, and the helpers that read
 * fields, build date texts and name days and months. Known values come first, then a comparison of
 * the whole range from 1583 to 9999 with the calendar of the standard library. Bad input has three
 * outcomes: odd fields are read as numbers or folded into a neighbouring month, numbers that are
 * too large throw a RuntimeError, and a year before 1583 ends the program with a message on the
 * screen.
 */
#include "dates/date_arith.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <limits>

#include "dialogs/program_dates.h"
#include "platform/pc.h"
#include "platform/runtime_error.h"
#include "support/program_test.h"

namespace kx::testing {
namespace {

// Adds nothing of its own. The base class is needed for the test in which a conversion ends the
// program, which uses Run, the screen and the recorded end state.
class DateArithTest : public ProgramTest {};

TEST_F(DateArithTest, DayNumbersOfKnownDates) {
  const struct {
    const char* Date;
    DayNumber Expected;
  } cases[] = {
      {"01-01-2000", 2451545}, {"01-01-1583", 2299239}, {"12-31-9999", 5373484},
      {"03-01-1600", 2305508}, {"02-29-2000", 2451604}, {"03-01-2000", 2451605},
  };
  for (const auto& c : cases) EXPECT_EQ(Date2Julian(c.Date), c.Expected) << c.Date;
  EXPECT_EQ(Julian2Date(2451545), "01-01-2000");
}

TEST_F(DateArithTest, ArithmeticOnDayNumbers) {
  // Going to a day number and back normalises a date, which is what the rows with 0 days show.
  // February 1997 has 28 days, so 02-30 becomes 03-02.
  const struct {
    const char* From;
    DayNumber Days;
    const char* Expected;
  } cases[] = {
      {"02-29-2000", 1, "03-01-2000"},    // leap day of a year divisible by 400
      {"02-28-1900", 1, "03-01-1900"},    // 1900 is no leap year
      {"02-29-1900", 0, "03-01-1900"},    // the day that does not exist folds forward
      {"02-30-1997", 0, "03-02-1997"},    // days are not range-checked
      {"13-01-1997", 0, "01-01-1998"},    // nor months
      {"03-15-1996", -30, "02-14-1996"},  // the default period's start
      {"01-05-1997", -30, "12-06-1996"}, {"12-31-9999", 0, "12-31-9999"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Julian2Date(Date2Julian(c.From) + c.Days), c.Expected) << c.From << " " << c.Days;
}

// Every day of the supported range, against a day count of the standard library's calendar.
TEST_F(DateArithTest, RoundTripOfEveryDayAgreesWithAnIndependentCount) {
  using namespace std::chrono;
  // The day number of 01-01-1970, where sys_days counts from zero. For 01-01-2000 the library
  // counts 10957 days, and 10957 + 2440588 = 2451545, as in the first test.
  constexpr int kJulianDayOfUnixEpoch = 2440588;
  const sys_days first{year{1583} / January / 1}, last{year{9999} / December / 31};
  int failures = 0;
  // Stops after five failures, because a broken conversion could otherwise report about three
  // million days.
  for (sys_days day = first; day <= last && failures < 5; day += days{1}) {
    const year_month_day ymd{day};
    char text[16];
    std::snprintf(text, sizeof text, "%02u-%02u-%04d", unsigned{ymd.month()}, unsigned{ymd.day()},
                  int{ymd.year()});
    const DayNumber expected = day.time_since_epoch().count() + kJulianDayOfUnixEpoch;
    const DayNumber got = Date2Julian(text);
    // Converts the expected number, not the computed one, so that an error in one direction cannot
    // cancel an error in the other.
    const std::string back = Julian2Date(expected);
    if (got != expected || back != text) {
      ++failures;
      ADD_FAILURE() << text << ": " << got << " (want " << expected << "), back " << back;
    }
  }
}

TEST_F(DateArithTest, FieldsAreReadByPositionAsNumbers) {
  // The year is taken from the seventh character on, whatever stands there. In "1-05-1996" that
  // leaves "996", while the day is read from "5-" and still gives 5. Text that is no number counts
  // as 0.
  const struct {
    const char* Date;
    int Month, Day, Year;
  } cases[] = {
      {"12-31-1996", 12, 31, 1996},
      {"1-05-1996", 1, 5, 996},  // fields never shift
      {"MM-DD-YYYY", 0, 0, 0},
      {" 3- 7-  1996", 3, 7, 1996},
      {"03-07-1583.5", 3, 7, 1584},  // rounded, halves to even
      {"03-07-1584.5", 3, 7, 1584},
      {"03-07-96ab", 3, 7, 96},
      {"", 0, 0, 0},
      {"03", 3, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DateMonth(c.Date), c.Month) << c.Date;
    EXPECT_EQ(DateDay(c.Date), c.Day) << c.Date;
    EXPECT_EQ(DateYear(c.Date), c.Year) << c.Date;
  }
}

TEST_F(DateArithTest, NumbersTooLargeForSixteenBitsOverflow) {
  // Caught by hand because the error code matters, not only the type. The year 99999 is above
  // 32767, the largest signed 16-bit number.
  try {
    DateYear("01-01-99999");
    FAIL() << "no overflow";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.Code, error_code::kOverflow);
  }
  // A day number far beyond the calendar gives a year that does not fit.
  EXPECT_THROW(Julian2Date(std::numeric_limits<DayNumber>::max()), RuntimeError);
}

TEST_F(DateArithTest, YearsBefore1583EndTheProgramWhereTheCursorIs) {
  // The empty text and the template have no digits, so both read as year 0 and fall under the same
  // limit as 1582.
  for (const char* date : {"12-31-1582", "", "MM-DD-YYYY"}) {
    // Cleared on each pass, or the value left by the previous date would satisfy the check below.
    HasEnded = false;
    SetCursor(10, 5);
    SetColors(4, 1);
    EXPECT_FALSE(Run([date] { Date2Julian(date); })) << date;
    EXPECT_TRUE(HasEnded) << date;
    EXPECT_EQ(EndStatus, 1);
    EXPECT_EQ(EndLine, "Date2Julian: Year is less than 1583");
    EXPECT_EQ(platform::ScreenSpan(Machine.Screen, 10, 5, 35), EndLine);
    // Foreground 4 sits in the low half of the attribute and background 1 in the high half, giving
    // 0x14: the message uses the colours in force when the program ends.
    EXPECT_EQ(Machine.Screen.At(10, 5).Attr, 0x14);
  }
  // Finding a weekday goes through the day number, so it meets the same limit and shows the same
  // message.
  EXPECT_FALSE(Run([] { WeekdayName("06-30-1200"); }));
  EXPECT_EQ(EndLine, "Date2Julian: Year is less than 1583");
}

TEST_F(DateArithTest, DateTextsFromFields) {
  // Month and day keep their last two digits and the year its last four, padded with zeros. A
  // short year gets no century, so 99 becomes 0099.
  EXPECT_EQ(MDY2Date(3, 7, 1996), "03-07-1996");
  EXPECT_EQ(MDY2Date(12, 31, 99), "12-31-0099");
  EXPECT_EQ(MDY2Date(1, 1, 12000), "01-01-2000");  // only the last four digits stay
  EXPECT_EQ(MDY2Date(-3, 7, 1996), "03-07-1996");  // written without a sign
  EXPECT_EQ(MDY2Date(123, 456, 7), "23-56-0007");
}

TEST_F(DateArithTest, Names) {
  const struct {
    const char* Date;
    const char* Weekday;
  } weekdays[] = {{"01-01-2000", "Saturday"}, {"01-02-2000", "Sunday"},
                  {"01-03-2000", "Monday"},   {"12-31-9999", "Friday"},
                  {"01-01-1583", "Saturday"}, {"07-04-1776", "Thursday"}};
  for (const auto& w : weekdays) EXPECT_EQ(WeekdayName(w.Date), w.Weekday) << w.Date;

  // The month is matched as text without padding: "1" is known, "01" is not.
  const struct {
    const char* Month;
    const char* Name;
  } shortNames[] = {{"1", "Jan"},  {"9", "Sep"},  {"10", "Oct"}, {"12", "Dec"},
                    {"01", "???"}, {"13", "???"}, {"0", "???"},  {"", "???"}};
  for (const auto& s : shortNames) EXPECT_EQ(ShortMonthName(s.Month), s.Name) << s.Month;

  const struct {
    const char* Date;
    const char* Short;
  } shortDates[] = {{"01-05-1996", "05Jan96"},
                    {"12-21-1996", "21Dec96"},
                    {"03-07-1996", "07Mar96"},
                    {"10-10-2010", "10Oct10"},
                    {"13-01-2000", "01???00"}};
  for (const auto& s : shortDates) EXPECT_EQ(ShortDate(s.Date), s.Short) << s.Date;
}

TEST_F(DateArithTest, MonthNameMarksTextsThatAreNoDate) {
  // MonthName can change its argument. A text that is not ten characters long is overwritten with
  // the template, whereas one of the right length with an unknown month keeps its content. A blank
  // in place of the leading zero is not accepted here, though DateMonth reads it.
  const struct {
    std::string Date;
    const char* Name;
    const char* After;
  } cases[] = {
      {"01-05-1996", "January", "01-05-1996"},
      {"09-05-1996", "September", "09-05-1996"},
      {"12-05-1996", "December", "12-05-1996"},
      {"13-05-1996", "?MonthName?", "13-05-1996"},
      {" 1-05-1996", "?MonthName?", " 1-05-1996"},
      {"01-05-199", "?MonthName?", "MM-DD-YYYY"},  // nine characters
      {"01-05-19960", "?MonthName?", "MM-DD-YYYY"},
  };
  for (const auto& c : cases) {
    // A fresh copy, since the call may overwrite it and the table is const.
    std::string date = c.Date;
    EXPECT_EQ(MonthName(date), c.Name) << c.Date;
    EXPECT_EQ(date, c.After) << c.Date;
  }
}

}  // namespace
}  // namespace kx::testing
