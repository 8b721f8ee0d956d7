#pragma once
// Writing usage data files that a reader, or another recorder, may have open at the same time.
// Every change is made under an exclusive advisory lock on the file, so records never
// interleave or tear. A data file is only ever a regular file named in its directory: a
// symbolic link or anything else in its place is refused, and nothing is written through it.
// A lock held by another process is waited for at most platform::kLockPatience. Failures throw
// std::system_error naming the file.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "usage/usage_record.h"

namespace kx::inline usage {

// Adds the records at the end of the file, creating it when it does not exist. A torn tail
// (a length that is not a multiple of 12) is cut back to the last whole record first, so the
// new records are aligned. On a failed write the file is left as it was, and a file this call
// made is removed again.
void AppendUsageRecords(const std::filesystem::path& file, std::span<const UsageRecord> records);

// Replaces the file's content with the records, at once: a reader sees the old file or the
// new one, never a part.
void ReplaceUsageFile(const std::filesystem::path& file, std::span<const UsageRecord> records);

// Puts temporary, a finished file of records beside file (in the same directory), in file's
// place at once under file's lock, with file's permissions when it has any.
void InstallUsageFile(const std::filesystem::path& file, const std::filesystem::path& temporary);

// Adds the count records that source holds from its start at the end of the file, as
// AppendUsageRecords does, unless the file would then hold more than most records: false then,
// with nothing written, and held set to the records the file holds.
bool AppendUsageRecordsFrom(const std::filesystem::path& file, int source, std::int64_t count,
                            std::optional<std::int64_t> most, std::int64_t& held);

// Where one record was written: the file (which may since have been replaced under its name)
// and the record's offset in it.
struct RecordPlace {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Offset = 0;
};

// Appends one record as AppendUsageRecords does and waits until it is on the disk. Before an
// append that would give the file more records than the reports read, the older records are
// moved to its archive (usage/record_archive.h); archived, when given, is set to the part they
// went to as soon as they have (so also when the append then fails), and is left alone when
// nothing was moved.
RecordPlace AppendDurableRecord(const std::filesystem::path& file, const UsageRecord& record,
                                std::string* archived = nullptr);

// Overwrites the record at place with replacement, in place and on the disk, when the file of
// that name still holds expected there; in a file that replaced it (as a move to the archive
// does), at the last record that is expected, and place is moved there. False, with nothing
// written, when there is none (the file was deleted, replaced or cut).
bool RewriteUsageRecord(const std::filesystem::path& file, RecordPlace& place,
                        const UsageRecord& expected, const UsageRecord& replacement);

}  // namespace kx::inline usage
