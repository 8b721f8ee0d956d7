#include "usage/midnight_split.h"

#include <algorithm>
#include <utility>

#include "dates/calendar_units.h"

namespace kx::inline usage {

MidnightSplit::MidnightSplit(DayNumber firstDay, DayNumber lastDay, SplitUnit unit)
    : Unit(unit),
      From(std::int64_t{firstDay} * kMinutesPerDay),
      Until((std::int64_t{lastDay} + 1) * kMinutesPerDay) {}

void MidnightSplit::TakeAny(const UseSpan& span) {
  if (span.Stop <= span.Start) {
    if (span.Start >= From && span.Start < Until)
      MinutesOf(RowOf(DayOf(span.Start)).First) += span.Stop - span.Start;
    return;
  }
  const std::int64_t start = std::max(span.Start, From), stop = std::min(span.Stop, Until);
  if (start >= stop) return;
  // The midnights after the first day and before the last: the whole days between them go
  // in as one range, so that a use of years (a damaged record) costs no more than its rows.
  const DayNumber firstWhole = DayOf(start) + 1, lastDay = DayOf(stop - 1);
  if (firstWhole >= lastDay) {
    AddPart(start, stop);
    return;
  }
  AddPart(start, firstWhole * kMinutesPerDay);
  AddPart(lastDay * kMinutesPerDay, stop);
  WholeDays[firstWhole] += kMinutesPerDay;
  WholeDays[lastDay] -= kMinutesPerDay;
}

SplitRows MidnightSplit::Finish() {
  std::int64_t perDay = 0;
  DayNumber from = 0;
  for (const auto& [day, change] : WholeDays) {
    if (perDay != 0) AddWholeDays(from, day, perDay);
    perDay += change;
    from = day;
  }
  WholeDays.clear();
  LastMinutes = nullptr;
  return std::exchange(Parts, {});
}

std::int64_t& MidnightSplit::MinutesOf(DayNumber first) {
  // A map's entries stay where they are as others are added.
  if (!LastMinutes || LastMinutesFirst != first) {
    LastMinutes = &Parts[first];
    LastMinutesFirst = first;
  }
  return *LastMinutes;
}

void MidnightSplit::AddPart(std::int64_t start, std::int64_t stop) {
  for (std::int64_t at = start; at < stop;) {
    const Row row = RowOf(DayOf(at));
    const std::int64_t end = std::min(stop, std::int64_t{row.Next} * kMinutesPerDay);
    MinutesOf(row.First) += end - at;
    at = end;
  }
}

void MidnightSplit::AddWholeDays(DayNumber from, DayNumber until, std::int64_t perDay) {
  for (DayNumber day = from; day < until;) {
    const Row row = RowOf(day);
    const DayNumber end = std::min(until, row.Next);
    MinutesOf(row.First) += perDay * (end - day);
    day = end;
  }
}

// Uses in a row mostly fall on the same rows: the last one is kept.
MidnightSplit::Row MidnightSplit::RowOf(DayNumber day) {
  if (day >= Last.First && day < Last.Next) return Last;
  switch (Unit) {
    case SplitUnit::Week:
      Last = {SundayOfWeek(day), SundayOfWeek(day) + 7};
      break;
    case SplitUnit::Month:
      Last = {FirstOfMonth(day), FirstOfNextMonth(day)};
      break;
    case SplitUnit::Day:
      Last = {day, day + 1};
      break;
  }
  return Last;
}

}  // namespace kx::inline usage
