#include "usage/usage_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/pc.h"
#include "platform/runtime_error.h"

namespace kx {

namespace {

// Records fetched from the drive at a time: one read per 48 KiB instead of one per record.
constexpr std::int32_t kChunkRecords = 4096;
// The first count that no longer fits: with 32,767 records the record number itself would
// overflow stepping past the last one.
constexpr std::int64_t kUnsupportedRecordCount = 32767;
constexpr DayNumber kFirstYearDate2JulianTakes = 1583;

[[noreturn]] void RaiseOverflow() { throw RuntimeError{error_code::kOverflow}; }

std::int32_t Checked32(std::int64_t value) {
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max())
    RaiseOverflow();
  return static_cast<std::int32_t>(value);
}

std::int16_t Word(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

UsageMoment SplitMoment(std::int16_t year, std::int16_t monthDay, std::int16_t hourMinute) {
  UsageMoment m;
  m.Year = year;
  m.Month = static_cast<std::int16_t>(monthDay / 256);
  m.Day = static_cast<std::int16_t>(monthDay % 256);
  m.Hour = static_cast<std::int16_t>(hourMinute / 256);
  m.Minute = static_cast<std::int16_t>(hourMinute % 256);
  return m;
}

// Date2Julian of MDY2Date(month, day, year), without the texts: MDY2Date keeps the last two
// digits of the month and the day and the last four of the year, without sign. nullopt where
// Date2Julian would end the program (a year before 1583).
std::optional<DayNumber> MomentDay(const UsageMoment& moment) {
  if (moment.Year < kFirstYearDate2JulianTakes) return std::nullopt;
  const std::int32_t m = std::abs(std::int32_t{moment.Month}) % 100;
  const std::int32_t d = std::abs(std::int32_t{moment.Day}) % 100;
  const std::int32_t y = std::abs(std::int32_t{moment.Year}) % 10000;
  if (y < kFirstYearDate2JulianTakes) return std::nullopt;
  return DayNumberOf(static_cast<std::int16_t>(m), static_cast<std::int16_t>(d),
                     static_cast<std::int16_t>(y));
}

std::int32_t MinuteOfDay(const UsageMoment& moment) {
  return std::int32_t{moment.Hour} * 60 + moment.Minute;
}

}  // namespace

UsageFile::UsageFile(int handle, std::int16_t recordCount)
    : FileHandle(handle), Count(recordCount) {}

UsageFile::UsageFile(UsageFile&& other) noexcept
    : FileHandle(std::exchange(other.FileHandle, 0)),
      Count(other.Count),
      Chunk(std::move(other.Chunk)),
      ChunkFirst(std::exchange(other.ChunkFirst, 0)),
      Short(other.Short),
      HasLastDates(std::exchange(other.HasLastDates, false)),
      LastDates(other.LastDates),
      LastDays(other.LastDays) {}

UsageFile::~UsageFile() { Close(); }

void UsageFile::Close() {
  if (FileHandle != 0) Pc().Drive.Close(FileHandle);
  FileHandle = 0;
}

UsageFile OpenUsageFile(std::string_view selectedFile) {
  std::string path(kReportDirectory);
  path += selectedFile;
  UsageFile file(Pc().Drive.OpenRecordFile(path), 0);
  const std::int64_t records = Pc().Drive.FileLength(file.Handle()) / kUsageRecordBytes;
  if (records >= kUnsupportedRecordCount) RaiseOverflow();
  file.Count = static_cast<std::int16_t>(records);
  return file;
}

// Fetches the chunk that holds record n; the bytes of a record the file holds only part of
// go, zero-filled, into the file's own copy.
const std::uint8_t* LoadRecordBytes(UsageFile& file, std::int16_t recordNumber) {
  const std::int32_t chunkIndex = (recordNumber - 1) / kChunkRecords;
  const std::int32_t first = chunkIndex * kChunkRecords + 1;
  if (file.ChunkFirst != first) {
    file.Chunk = Pc().Drive.ReadRecord(file.FileHandle, chunkIndex + 1,
                                       kChunkRecords * kUsageRecordBytes);
    file.ChunkFirst = first;
  }
  const std::size_t offset = static_cast<std::size_t>(recordNumber - first) * kUsageRecordBytes;
  const std::size_t size = file.Chunk.size();
  const auto* chunk = reinterpret_cast<const std::uint8_t*>(file.Chunk.data());
  if (offset + kUsageRecordBytes <= size) return chunk + offset;
  file.Short.fill(0);
  if (offset < size) std::memcpy(file.Short.data(), chunk + offset, size - offset);
  return file.Short.data();
}

// The 12 bytes of record n, read in place in the chunk: the loop over every record stays
// cheap.
inline const std::uint8_t* ReadRecordBytes(UsageFile& file, std::int16_t recordNumber) {
  const std::size_t offset =
      static_cast<std::size_t>(recordNumber - file.ChunkFirst) * kUsageRecordBytes;
  if (file.ChunkFirst != 0 && recordNumber >= file.ChunkFirst &&
      offset + kUsageRecordBytes <= file.Chunk.size())
    return reinterpret_cast<const std::uint8_t*>(file.Chunk.data()) + offset;
  return LoadRecordBytes(file, recordNumber);
}

UsageRecordBytes CopyRecord(const std::uint8_t* bytes) {
  UsageRecordBytes record;
  std::memcpy(record.data(), bytes, record.size());
  return record;
}

UsageRecord ReadUsageRecord(UsageFile& file, std::int16_t recordNumber) {
  return DecodeUsageRecord(CopyRecord(ReadRecordBytes(file, recordNumber)));
}

UsageMoment StartMoment(const UsageRecord& r) {
  return SplitMoment(r.StartYear, Word(r.StartDay, r.StartMonth),
                     Word(r.StartMinute, r.StartHour));
}

UsageMoment StopMoment(const UsageRecord& r) {
  return SplitMoment(r.StopYear, Word(r.StopDay, r.StopMonth), Word(r.StopMinute, r.StopHour));
}

std::string MomentDate(const UsageMoment& moment) {
  return MDY2Date(moment.Month, moment.Day, moment.Year);
}

std::optional<RecordDayNumbers> RecordDays(const UsageRecord& record) {
  const auto start = MomentDay(StartMoment(record));
  const auto stop = MomentDay(StopMoment(record));
  if (!start || !stop) return std::nullopt;
  return RecordDayNumbers{*start, *stop};
}

bool InPeriod(DayNumber startDay, DayNumber stopDay, DayNumber firstDay, DayNumber lastDay) {
  return startDay >= firstDay && stopDay <= lastDay;
}

std::int32_t IntervalMinutes(const UsageRecord& record, DayNumber startDay, DayNumber stopDay) {
  // In 64 bits no step can overflow; only the result must fit.
  return Checked32((std::int64_t{stopDay} - startDay) * 1440 + MinuteOfDay(StopMoment(record)) -
                   MinuteOfDay(StartMoment(record)));
}

std::int32_t AddMinutes(std::int32_t sum, std::int32_t minutes) {
  return Checked32(std::int64_t{sum} + minutes);
}

HoursAndMinutes SplitMinutes(std::int32_t minutes) {
  const std::int32_t hours = minutes / 60;
  return {hours, minutes - hours * 60};
}

std::string NumberText(std::int64_t value) { return std::to_string(value); }

std::string PadBlank2(std::string_view text) {
  return text.size() < 2 ? " " + std::string(text) : std::string(text);
}

std::string PadZero2(std::string_view text) {
  return text.size() < 2 ? "0" + std::string(text) : std::string(text);
}

std::string ClockText(std::int32_t hour, std::int32_t minute) {
  return PadBlank2(NumberText(hour)) + ":" + PadZero2(NumberText(minute));
}

bool ReadCountedRecord(UsageFile& file, std::int16_t recordNumber, DayNumber firstDay,
                       DayNumber lastDay, CountedRecord& counted) {
  const std::uint8_t* bytes = ReadRecordBytes(file, recordNumber);
  // The start and stop dates: bytes 0 to 3 and 6 to 9.
  std::uint32_t startDate = 0, stopDate = 0;
  std::memcpy(&startDate, bytes, sizeof startDate);
  std::memcpy(&stopDate, bytes + 6, sizeof stopDate);
  const std::uint64_t dates = std::uint64_t{startDate} << 32 | stopDate;
  // Worked on in a local, not in the caller's record: reading back fields just stored byte by
  // byte as words stalls the processor.
  const UsageRecord record = DecodeUsageRecord(CopyRecord(bytes));
  if (!file.HasLastDates || file.LastDates != dates) {
    file.LastDays = RecordDays(record);
    file.LastDates = dates;
    file.HasLastDates = true;
  }
  const std::optional<RecordDayNumbers>& days = file.LastDays;
  if (!days || !InPeriod(days->StartDay, days->StopDay, firstDay, lastDay)) return false;
  counted.Minutes = IntervalMinutes(record, days->StartDay, days->StopDay);
  counted.Days = *days;
  counted.Record = record;
  return true;
}

std::optional<CountedRecord> ReadCountedRecord(UsageFile& file, std::int16_t recordNumber,
                                               DayNumber firstDay, DayNumber lastDay) {
  CountedRecord counted;
  if (!ReadCountedRecord(file, recordNumber, firstDay, lastDay, counted)) return std::nullopt;
  return counted;
}

}  // namespace kx
