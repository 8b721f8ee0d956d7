/*
 * Reads the 12-byte records of a usage data file in chunks and works out which lie in a period and
 * how long each lasted. An open UsageFile owns the handle, the current chunk and the day numbers
 * of the last dates seen. ReadCountedRecord takes a record's bytes from the chunk, tests its dates
 * through that cache, and only then computes minutes and decodes. The bytes point into shared
 * storage, so one record must be finished before the next is read.
 */
#include "usage/usage_file.h"

#include <cstdlib>
#include <cstring>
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

UsageMoment SplitMoment(std::int16_t year, std::int16_t monthDay, std::int16_t hourMinute) {
  // Month 12, day 31 is stored as 3103, which splits into 12 and 31. A word with its top bit set
  // is negative, and so are its nonzero parts: -1 gives 0 and -1.
  const WordParts date = SplitWord(monthDay);
  const WordParts clock = SplitWord(hourMinute);
  // Each part of a 16-bit word fits 16 bits.
  return {year, static_cast<std::int16_t>(date.High), static_cast<std::int16_t>(date.Low),
          static_cast<std::int16_t>(clock.High), static_cast<std::int16_t>(clock.Low)};
}

// Date2Julian of MDY2Date(month, day, year), without the texts: MDY2Date keeps the last two
// digits of the month and the day and the last four of the year, without sign. nullopt where
// Date2Julian would end the program (a year before 1583).
std::optional<DayNumber> MomentDay(const UsageMoment& moment) {
  // The sign must be tested before abs below, which would turn year -2000 into 2000.
  if (moment.Year < kFirstYearDate2JulianTakes) return std::nullopt;
  const std::int32_t m = std::abs(std::int32_t{moment.Month}) % 100;
  const std::int32_t d = std::abs(std::int32_t{moment.Day}) % 100;
  const std::int32_t y = std::abs(std::int32_t{moment.Year}) % 10000;
  // Dropping digits can make a late year too early: 10500 becomes 500 and is refused, while 11999
  // becomes 1999 and passes.
  if (y < kFirstYearDate2JulianTakes) return std::nullopt;
  return DayNumberOf(static_cast<std::int16_t>(m), static_cast<std::int16_t>(d),
                     static_cast<std::int16_t>(y));
}

UsageRecordBytes CopyRecord(const std::uint8_t* bytes) {
  UsageRecordBytes record;
  std::memcpy(record.data(), bytes, record.size());
  return record;
}

}  // namespace

void usage_detail::RaiseOverflow() { throw RuntimeError{error_code::kOverflow}; }

UsageFile::UsageFile(int handle, std::int16_t recordCount)
    : FileHandle(handle), Count(recordCount) {}

// The source is left with handle 0, so its destructor closes nothing, and with ChunkFirst 0, so
// its emptied chunk is not taken for a loaded one.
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
  // Handle 0 means nothing is open, so the destructor may follow an explicit Close.
  if (FileHandle != 0) Pc().Drive.Close(FileHandle);
  FileHandle = 0;
}

UsageFile OpenUsageFile(std::string_view selectedFile) {
  std::string path(kReportDirectory);
  path += selectedFile;
  // The object owns the handle before the length is asked for, so an error raised below still
  // closes the file.
  UsageFile file(Pc().Drive.OpenRecordFile(path), 0);
  // The division drops an incomplete record at the end: 30 bytes count as 2 records.
  const std::int64_t records = Pc().Drive.FileLength(file.Handle()) / kUsageRecordBytes;
  if (records >= kUnsupportedRecordCount) usage_detail::RaiseOverflow();
  file.Count = static_cast<std::int16_t>(records);
  return file;
}

// Fetches the chunk that holds record n; the bytes of a record the file holds only part of
// go, zero-filled, into the file's own copy.
const std::uint8_t* UsageFile::LoadRecordBytes(std::int16_t recordNumber) {
  // Record 5000 lies in chunk index 1, which starts at record 4097; the drive numbers chunks from
  // 1 and is asked for number 2.
  const std::int32_t chunkIndex = (recordNumber - 1) / kChunkRecords;
  const std::int32_t first = chunkIndex * kChunkRecords + 1;
  if (ChunkFirst != first) {
    Chunk = Pc().Drive.ReadRecord(FileHandle, chunkIndex + 1, kChunkRecords * kUsageRecordBytes);
    // Set only after the read has returned, so a read that throws leaves the old chunk and its
    // number matching.
    ChunkFirst = first;
  }
  const std::size_t offset = static_cast<std::size_t>(recordNumber - first) * kUsageRecordBytes;
  const std::size_t size = Chunk.size();
  const auto* chunk = reinterpret_cast<const std::uint8_t*>(Chunk.data());
  if (offset + kUsageRecordBytes <= size) return chunk + offset;
  Short.fill(0);
  // When the record starts at or past the end of the chunk nothing is copied and it reads as all
  // zeros.
  if (offset < size) std::memcpy(Short.data(), chunk + offset, size - offset);
  return Short.data();
}

void UsageFile::RememberDays(const std::uint8_t* bytes, std::uint64_t dates) {
  // An empty result is kept too, so a run of records with the same unusable dates is worked out
  // once.
  LastDays = RecordDays(DecodeUsageRecord(CopyRecord(bytes)));
  LastDates = dates;
  HasLastDates = true;
}

UsageRecord ReadUsageRecord(UsageFile& file, std::int16_t recordNumber) {
  return DecodeUsageRecord(CopyRecord(file.RecordBytes(recordNumber)));
}

using usage_detail::Word;

UsageMoment StartMoment(const UsageRecord& r) {
  // The day is the low byte and the month the high one, which gives the month * 256 + day word
  // that SplitMoment takes apart.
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

std::int32_t IntervalMinutes(const UsageRecord& record, DayNumber startDay, DayNumber stopDay) {
  // Encoding back to bytes lets both overloads share one calculation. From 23:50 on day 100 to
  // 00:10 on day 101 it gives 1440 + 10 - 1430 = 20 minutes.
  return IntervalMinutes(EncodeUsageRecord(record).data(), RecordDayNumbers{startDay, stopDay});
}

HoursAndMinutes SplitMinutes(std::int32_t minutes) {
  // Division truncates toward zero, so both parts carry the sign: 135 gives 2 and 15, -90 gives -1
  // and -30.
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
  const std::uint8_t* bytes = file.RecordBytes(recordNumber);
  const RecordDayNumbers* days = file.DaysInPeriod(bytes, firstDay, lastDay);
  // The caller's record is left as it was when false is returned, so it may still hold an earlier
  // record's values.
  if (days == nullptr) return false;
  counted.Minutes = IntervalMinutes(bytes, *days);
  counted.Days = *days;
  counted.Record = DecodeUsageRecord(CopyRecord(bytes));
  return true;
}

std::optional<CountedRecord> ReadCountedRecord(UsageFile& file, std::int16_t recordNumber,
                                               DayNumber firstDay, DayNumber lastDay) {
  CountedRecord counted;
  if (!ReadCountedRecord(file, recordNumber, firstDay, lastDay, counted)) return std::nullopt;
  return counted;
}

}  // namespace kx
