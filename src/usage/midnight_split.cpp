#include "usage/midnight_split.h"

#include <algorithm>
#include <utility>

#include "dates/calendar_units.h"

namespace kx::inline usage {

MidnightSplit::MidnightSplit(DayNumber firstDay, DayNumber lastDay, SplitUnit unit)
    : Unit(unit),
      From(std::int64_t{firstDay} * kMinutesPerDay),
      Until((std::int64_t{lastDay} + 1) * kMinutesPerDay) {}

MidnightSplit::FastRow MidnightSplit::Take(const UseSpan& span) {
  // Within one row of the period, as most uses the last row does not hold are.
  if (span.Stop > span.Start && span.Start >= From && span.Stop <= Until) {
    const Row row = RowOf(DayOf(span.Start));
    const std::int64_t rowUntil = std::int64_t{row.Next} * kMinutesPerDay;
    if (span.Stop <= rowUntil) {
      std::int64_t& minutes = MinutesOf(row.First);
      minutes += span.Stop - span.Start;
      Fast = {std::max(std::int64_t{row.First} * kMinutesPerDay, From), std::min(rowUntil, Until),
              &minutes};
      return Fast;
    }
    // Or across into the next row only, as a use across midnight mostly is: each row gets
    // its part, as the general path would give it.
    const Row next = RowOf(row.Next);
    const std::int64_t nextUntil = std::int64_t{next.Next} * kMinutesPerDay;
    if (span.Stop <= nextUntil) {
      MinutesOf(row.First) += rowUntil - span.Start;
      std::int64_t& minutes = MinutesOf(next.First);
      minutes += span.Stop - rowUntil;
      Fast = {rowUntil, std::min(nextUntil, Until), &minutes};
      return Fast;
    }
  }
  AddAny(span);
  KeepFastRow();
  return Fast;
}

void MidnightSplit::KeepFastRow() {
  if (LastMinutes && LastMinutesFirst == Last.First) {
    Fast = {std::max(std::int64_t{Last.First} * kMinutesPerDay, From),
            std::min(std::int64_t{Last.Next} * kMinutesPerDay, Until), LastMinutes};
  } else {
    Fast = {};
  }
}

void MidnightSplit::AddAny(const UseSpan& span) {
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
  KeepFastRow();
  // The window's rows and the map's, in order; a day can be in both when the window grew
  // over it. Days mostly come in order; those that uses of several days add come last.
  const auto sorted = std::is_sorted_until(TouchedDays.begin(), TouchedDays.end());
  if (sorted != TouchedDays.end()) {
    std::sort(sorted, TouchedDays.end());
    std::inplace_merge(TouchedDays.begin(), sorted, TouchedDays.end());
  }
  SplitRows rows;
  rows.reserve(TouchedDays.size() + Parts.size());
  auto part = Parts.begin();
  for (const DayNumber day : TouchedDays) {
    const auto at = static_cast<std::size_t>(day - DenseFirst);
    while (part != Parts.end() && part->first < day) rows.push_back(*part++);
    std::int64_t minutes = Dense[at];
    if (part != Parts.end() && part->first == day) minutes += (part++)->second;
    rows.emplace_back(day, minutes);
    Dense[at] = 0;
    Touched[at] = 0;
  }
  rows.insert(rows.end(), part, Parts.end());
  TouchedDays.clear();
  Parts.clear();
  return rows;
}

std::int64_t& MidnightSplit::OutsideWindow(DayNumber first) {
  constexpr std::int64_t kMostDays = std::int64_t{1} << 16;  // about 180 years
  constexpr std::int64_t kRoom = 366;
  if (Dense.empty()) {
    DenseFirst = first - kRoom;
    Dense.assign(2 * kRoom, 0);
    Touched.assign(2 * kRoom, 0);
  } else {
    const auto size = static_cast<std::int64_t>(Dense.size());
    const std::int64_t from = std::min<std::int64_t>(DenseFirst, first);
    const std::int64_t until = std::max<std::int64_t>(DenseFirst + size, std::int64_t{first} + 1);
    // A map's entries stay where they are as others are added.
    if (until - from > kMostDays) return Parts[first];
    const std::int64_t room = std::min(kRoom, (kMostDays - (until - from)) / 2);
    const std::int64_t newFirst = from - room;
    std::vector<std::int64_t> dense(static_cast<std::size_t>(until - from + 2 * room), 0);
    std::vector<std::uint8_t> touched(dense.size(), 0);
    std::copy(Dense.begin(), Dense.end(), dense.begin() + (DenseFirst - newFirst));
    std::copy(Touched.begin(), Touched.end(), touched.begin() + (DenseFirst - newFirst));
    Dense = std::move(dense);
    Touched = std::move(touched);
    DenseFirst = newFirst;
    LastMinutes = nullptr;  // it pointed into the old window
  }
  return WindowMinutes(static_cast<std::size_t>(first - DenseFirst), first);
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

MidnightSplit::Row MidnightSplit::CalendarRow(DayNumber day) const {
  if (Unit == SplitUnit::Week) return {SundayOfWeek(day), SundayOfWeek(day) + 7};
  return {FirstOfMonth(day), FirstOfNextMonth(day)};
}

}  // namespace kx::inline usage
