#pragma once
// One finished use as a record: start and stop in local time, to the minute, as the clock gave
// them (the uses never give a stop before the start: ProgramUses sees to that).

#include <ctime>

#include "usage/usage_record.h"

namespace kx {

UsageRecord UseRecord(std::time_t start, std::time_t stop);

}  // namespace kx
