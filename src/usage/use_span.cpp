/*
 * Writes moments and amounts of minutes as text. A moment is split by floored division into its
 * day and the minute of that day, so one before day 0 still gets a clock from 00:00 to 23:59.
 * MomentTexts keeps one date text for each format and replaces only the clock behind it while the
 * day stays the same.
 */
#include "usage/use_span.h"

#include <cstdlib>

#include "dates/calendar_units.h"
#include "usage/report_texts.h"

namespace kx::inline usage {

namespace {

// Plain division rounds towards zero: -1 / 1440 is 0 with remainder -1, corrected here to day -1,
// whose last minute it is. The divisor must be positive.
std::int64_t FloorDiv(std::int64_t value, std::int64_t by) {
  return value / by - (value % by < 0 ? 1 : 0);
}

// Hours of a day and minutes of an hour: 0 to 59.
std::string TwoDigits(std::int64_t value) { return PadZero2(NumberText(value)); }

std::string ClockOf(std::int64_t moment) {
  const std::int64_t minute = moment - FloorDiv(moment, kMinutesPerDay) * kMinutesPerDay;
  return TwoDigits(minute / 60) + ":" + TwoDigits(minute % 60);
}

}  // namespace

std::string IsoDate(DayNumber day) { return IsoDate(DateOf(day)); }

std::string IsoMoment(std::int64_t moment) {
  return IsoDate(DayOf(moment)) + "T" + ClockOf(moment);
}

std::string DisplayMoment(std::int64_t moment) {
  return DisplayDate(DateOf(DayOf(moment))) + " " + ClockOf(moment);
}

// Cuts the text back to its date, then appends five characters: minute 1430 gives 2, 3, 5 and 0
// around the colon, 23:50.
const std::string& MomentTexts::WithClock(Kept& kept, std::int64_t moment) {
  const std::int64_t minute = moment - FloorDiv(moment, kMinutesPerDay) * kMinutesPerDay;
  const char clock[] = {
      static_cast<char>('0' + minute / 600), static_cast<char>('0' + minute / 60 % 10), ':',
      static_cast<char>('0' + minute % 60 / 10), static_cast<char>('0' + minute % 10)};
  kept.Text.resize(kept.DateLength);
  kept.Text.append(clock, sizeof clock);
  return kept.Text;
}

const std::string& MomentTexts::Iso(std::int64_t moment) {
  // Day 0 can be asked for too, so Known, not Day, tells an empty entry.
  if (const DayNumber day = DayOf(moment); !IsoKept.Known || IsoKept.Day != day) {
    IsoKept = {true, day, 0, IsoDate(day) + "T"};
    IsoKept.DateLength = IsoKept.Text.size();
  }
  return WithClock(IsoKept, moment);
}

const std::string& MomentTexts::Display(std::int64_t moment) {
  if (const DayNumber day = DayOf(moment); !DisplayKept.Known || DisplayKept.Day != day) {
    DisplayKept = {true, day, 0, DisplayDate(DateOf(day)) + " "};
    DisplayKept.DateLength = DisplayKept.Text.size();
  }
  return WithClock(DisplayKept, moment);
}

std::string HoursMinutes(std::int64_t minutes) {
  char text[kHoursMinutesRoom];
  // Copied into the string because the view points into the local array.
  return std::string(HoursMinutesIn(minutes, text));
}

std::string_view HoursMinutesIn(std::int64_t minutes, char (&text)[kHoursMinutesRoom]) {
  char* const end = text + kHoursMinutesRoom;
  char* const at = HoursMinutesEndingAt(end, minutes);
  return {at, static_cast<std::size_t>(end - at)};
}

}  // namespace kx::inline usage
