#pragma once
// A use's minutes split at midnight between the days it touches, and added into rows of a
// day, a week or a month: only its part within the period counts, so that the rows add up to
// the time used in the period. A use whose stop is not after its start counts on the day it
// starts.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "dates/date_arith.h"
#include "usage/use_span.h"

namespace kx::inline usage {

enum class SplitUnit { Day, Week, Month };

// The first day of each row that was added to, in order, and its minutes.
using SplitRows = std::vector<std::pair<DayNumber, std::int64_t>>;

class MidnightSplit {
 public:
  // The period from firstDay to lastDay, both included. An open end's day lies far past any
  // moment a record can give: it needs no case of its own.
  MidnightSplit(DayNumber firstDay, DayNumber lastDay, SplitUnit unit);

  // The row last added to, as its moments within the period and its minutes: a use within
  // it, as nearly every use is, adds all its minutes there, whatever midnights it crosses in
  // it. Empty while there is none; valid until the next use the split takes, or Finish.
  struct FastRow {
    std::int64_t From = INT64_MAX, Until = INT64_MIN;
    std::int64_t* Minutes = nullptr;

    bool Holds(const UseSpan& span) const {
      return (span.Start >= From) & (span.Stop <= Until) & (span.Stop > span.Start);
    }
  };

  // Takes a use: what it gives is the row last added to afterwards. The caller keeps it, adds
  // to it itself each use it holds, and gives the split only the others: those are few.
  FastRow Take(const UseSpan& span);
  // The rows, with the ranges of whole days added in; the split is empty afterwards, ready for
  // the uses of another file (its window of days is kept).
  SplitRows Finish();

 private:
  struct Row {
    DayNumber First = 0;
    DayNumber Next = 0;  // the first day of the row after it
  };

  void AddAny(const UseSpan& span);
  void KeepFastRow();
  void AddPart(std::int64_t start, std::int64_t stop);
  void AddWholeDays(DayNumber from, DayNumber until, std::int64_t perDay);
  std::int64_t& MinutesOf(DayNumber first) {
    if (!LastMinutes || LastMinutesFirst != first) {
      LastMinutes = &RowMinutes(first);
      LastMinutesFirst = first;
    }
    return *LastMinutes;
  }
  // Inline, as RowMinutes: they run for each use that the row last added to does not hold.
  // Uses in a row mostly fall on the same rows: the last one is kept.
  Row RowOf(DayNumber day) {
    if (day < Last.First || day >= Last.Next)
      Last = Unit == SplitUnit::Day ? Row{day, day + 1} : CalendarRow(day);
    return Last;
  }
  Row CalendarRow(DayNumber day) const;  // the week or the month of a day
  std::int64_t& RowMinutes(DayNumber first) {
    const std::int64_t at = std::int64_t{first} - DenseFirst;
    if (at < 0 || at >= static_cast<std::int64_t>(Dense.size())) return OutsideWindow(first);
    return WindowMinutes(static_cast<std::size_t>(at), first);
  }
  std::int64_t& WindowMinutes(std::size_t at, DayNumber first) {
    if (!Touched[at]) {
      Touched[at] = 1;
      TouchedDays.push_back(first);
    }
    return Dense[at];
  }
  // Grows the window over the day, or takes the map when that would make it too wide.
  std::int64_t& OutsideWindow(DayNumber first);

  SplitUnit Unit;
  std::int64_t From, Until;
  Row Last;
  // The rows by their first day: a window of days in a vector, as a file's uses mostly cover
  // a few years; a row far outside it (a damaged date) goes into the map. The window's rows
  // added to are listed, so that emptying it costs no more than its rows.
  std::int64_t DenseFirst = 0;
  std::vector<std::int64_t> Dense;
  std::vector<std::uint8_t> Touched;
  std::vector<DayNumber> TouchedDays;
  std::map<DayNumber, std::int64_t> Parts;
  // The row last added to: uses in a row mostly fall on the same one.
  std::int64_t* LastMinutes = nullptr;
  DayNumber LastMinutesFirst = 0;
  FastRow Fast;
  std::map<DayNumber, std::int64_t> WholeDays;  // change of the minutes per whole day
};

}  // namespace kx::inline usage
