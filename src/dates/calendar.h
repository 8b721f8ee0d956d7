#pragma once
// The month calendar on which the Set Start Date and Set End Date commands pick a day.

#include <string>

namespace kx {

// which: 1 for the start date, 2 for the end date; date is edited in place.
void PickDate(int which, std::string& date);

}  // namespace kx
