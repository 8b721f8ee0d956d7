#include "dates/calendar.h"

namespace kx {

// Placeholder until the calendar lands.
void PickDate(int, std::string&) {}

}  // namespace kx
