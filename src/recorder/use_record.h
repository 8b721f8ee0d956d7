#pragma once
// One finished use as a record: start and stop in local time, to the minute, as the clock gave
// them (a clock set back in between gives a stop before the start).

#include <ctime>
#include <filesystem>

#include "usage/usage_record.h"

namespace kx {

UsageRecord UseRecord(std::time_t start, std::time_t stop);

// Appends the use to the file. A record a reader could not rely on (a clock before 1583) is
// not written; that, like a failed write, throws std::runtime_error with a message.
void RecordUse(const std::filesystem::path& file, std::time_t start, std::time_t stop);

}  // namespace kx
