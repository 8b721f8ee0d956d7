#pragma once
// Writing usage data files that a reader, or another recorder, may have open at the same time.
// Every change is made under an exclusive advisory lock on the file, so records never
// interleave or tear. Failures throw std::system_error naming the file.

#include <filesystem>
#include <span>

#include "usage/usage_record.h"

namespace kx {

// Adds the records at the end of the file, creating it when it does not exist. A torn tail
// (a length that is not a multiple of 12) is cut back to the last whole record first, so the
// new records are aligned. On a failed write the file is left as it was.
void AppendUsageRecords(const std::filesystem::path& file, std::span<const UsageRecord> records);

// Replaces the file's content with the records, at once: a reader sees the old file or the
// new one, never a part.
void ReplaceUsageFile(const std::filesystem::path& file, std::span<const UsageRecord> records);

}  // namespace kx
