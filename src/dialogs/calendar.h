#pragma once
// The month calendar on which the Set Start Date and Set End Date commands pick a day.

#include <cstdint>
#include <string>

#include "toolkit/key.h"

namespace kx::inline dialogs {

// which: 1 for the start date, 2 for the end date; date is edited in place on every move.
// Returns with the text cursor right after the status-line label of the edited date.
void PickDate(int which, std::string& date);
// Draws the month of date with CalendarDay highlighted and fills CalendarGrid; redraw 1
// blanks the old grid first.
void DrawMonth(std::string date, int top, int left, int redraw);
// One look at the mouse: a click on a day changes date; gives the key of a clicked button,
// no key for none.
Key PollCalendarMouse(std::string& date);

}  // namespace kx::inline dialogs
