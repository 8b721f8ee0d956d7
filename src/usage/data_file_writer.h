#pragma once
// Usage data files from readable lines: one use a line, "MM-DD-YYYY HH:MM MM-DD-YYYY HH:MM"
// (start, then stop). Blank lines and lines starting with # are skipped.

#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "usage/usage_record.h"

namespace kx::inline usage {

// A line that gives no record; what() reads "line N: why".
class UsageLineError : public std::runtime_error {
 public:
  UsageLineError(int lineNumber, const std::string& why);
  int LineNumber;
};

// The record of one line, nullopt for a blank or comment line. A bad line throws
// std::invalid_argument with the reason.
std::optional<UsageRecord> ParseUsageLine(std::string_view line);

// Every record of the input, in order; the first bad line throws UsageLineError.
std::vector<UsageRecord> ParseUsageLines(std::istream& in);

// The empty text when the record holds only what a reader may rely on (years 1583 and later,
// real dates, hours 0 to 23, minutes 0 to 59), else what is wrong with it.
std::string UsageRecordProblem(const UsageRecord& record);

// The most records a data file may hold: the reports count records in 16 bits.
inline constexpr std::int64_t kMostDataFileRecords = 32766;
// The longest line taken, comments aside: far more than any use needs.
inline constexpr std::size_t kLongestUsageLine = 4096;

// Lines that would make a data file of more than kMostDataFileRecords records.
class DataFileLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the lines of the descriptor to its end and writes their records to the file, replacing
// it or adding them at its end. The file is left as it was unless every line was read and is
// good: a bad or overlong line throws UsageLineError, a failed read or write std::system_error,
// and, unless beyondLimit, lines that would make the file hold more than kMostDataFileRecords
// records DataFileLimitError, as soon as they are read. Records wait in a temporary file, so
// memory stays the same however long the input.
void WriteDataFileFrom(int lines, const std::filesystem::path& file, bool append, bool beyondLimit);

// Writes the records to the file, replacing it, or adding them at its end when append is true.
// Failures throw std::system_error.
void WriteDataFile(const std::filesystem::path& file, std::span<const UsageRecord> records,
                   bool append);

}  // namespace kx::inline usage
