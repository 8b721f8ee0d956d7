#include "usage/record_reader.h"

#include <cstring>
#include <utility>

#include "platform/runtime_error.h"

namespace kx::inline usage {

namespace {

// Records fetched from the drive at a time: one read per 48 KiB instead of one per record.
constexpr std::int32_t kChunkRecords = 4096;
// The first count that no longer fits: with 32,767 records the record number itself would
// overflow stepping past the last one.
constexpr std::int64_t kUnsupportedRecordCount = 32767;

}  // namespace

UsageFile::UsageFile(platform::DriveC& drive, int handle, std::int16_t recordCount)
    : Drive(drive), FileHandle(handle), Count(recordCount) {}

UsageFile::UsageFile(UsageFile&& other) noexcept
    : Drive(other.Drive),
      FileHandle(std::exchange(other.FileHandle, 0)),
      Count(other.Count),
      Chunk(std::move(other.Chunk)),
      ChunkFirst(std::exchange(other.ChunkFirst, 0)),
      Short(other.Short),
      HasLastDates(std::exchange(other.HasLastDates, false)),
      LastDates(other.LastDates),
      LastDays(other.LastDays) {}

UsageFile::~UsageFile() { Close(); }

void UsageFile::Close() {
  if (FileHandle != 0) Drive.Close(FileHandle);
  FileHandle = 0;
}

UsageFile OpenUsageFile(platform::DriveC& drive, std::string_view selectedFile) {
  std::string path(kReportDirectory);
  path += selectedFile;
  UsageFile file(drive, drive.OpenRecordFile(path), 0);
  const std::int64_t records = drive.FileLength(file.Handle()) / kUsageRecordBytes;
  if (records >= kUnsupportedRecordCount) usage_detail::RaiseOverflow();
  file.Count = static_cast<std::int16_t>(records);
  return file;
}

// Fetches the chunk that holds record n; the bytes of a record the file holds only part of
// go, zero-filled, into the file's own copy.
const std::uint8_t* UsageFile::LoadRecordBytes(std::int16_t recordNumber) {
  const std::int32_t chunkIndex = (recordNumber - 1) / kChunkRecords;
  const std::int32_t first = chunkIndex * kChunkRecords + 1;
  if (ChunkFirst != first) {
    Chunk = Drive.ReadRecord(FileHandle, chunkIndex + 1, kChunkRecords * kUsageRecordBytes);
    ChunkFirst = first;
  }
  const std::size_t offset = static_cast<std::size_t>(recordNumber - first) * kUsageRecordBytes;
  const std::size_t size = Chunk.size();
  const auto* chunk = reinterpret_cast<const std::uint8_t*>(Chunk.data());
  if (offset + kUsageRecordBytes <= size) return chunk + offset;
  Short.fill(0);
  if (offset < size) std::memcpy(Short.data(), chunk + offset, size - offset);
  return Short.data();
}

void UsageFile::RememberDays(const std::uint8_t* bytes, std::uint64_t dates) {
  LastDays = RecordDays(Decode(bytes));
  LastDates = dates;
  HasLastDates = true;
}

}  // namespace kx::inline usage
