#pragma once
// A usage data file back as the readable lines that kronalyx-write takes, so that writing
// them again gives the same bytes. A record that no line can give (a field out of range) and
// bytes after the last whole record become comment lines that show their bytes.

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "usage/usage_record.h"

namespace kx::inline usage {

// "12-31-1996 23:50 01-01-1997 00:20".
std::string UsageLine(const UsageRecord& record);

struct DumpResult {
  std::int64_t Records = 0;
  std::int64_t NotWritable = 0;    // records shown only as comments
  std::int64_t TrailingBytes = 0;  // after the last whole record, shown as a comment
};

// Writes the lines of the file to out. Throws std::system_error when it cannot be read.
DumpResult DumpDataFile(const std::filesystem::path& file, std::ostream& out);

}  // namespace kx::inline usage
