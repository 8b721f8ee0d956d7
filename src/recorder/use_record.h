#pragma once
// One finished use as a record: start and stop in local time, to the minute, as the clock gave
// them (the uses never give a stop before the start: ProgramUses sees to that).

#include <ctime>
#include <optional>

#include "usage/usage_record.h"

namespace kx::inline recorder {

UsageRecord UseRecord(std::time_t start, std::time_t stop);

// The first moment after from and not after to whose offset from UTC differs from from's (a
// change of daylight saving time, or of the zone): local times on either side of it cannot
// share a record. nullopt when to has from's offset (the moments are taken to be close enough
// that it did not change and change back in between).
std::optional<std::time_t> OffsetChangeAfter(std::time_t from, std::time_t to);

}  // namespace kx::inline recorder
