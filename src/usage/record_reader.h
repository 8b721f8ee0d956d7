#pragma once
// Reading a usage data file, as every report does: open it on the drive it is given, count
// its 12-byte records, and visit in file order those that count in the report period.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/drive_c.h"
#include "usage/period_arithmetic.h"
#include "usage/usage_record.h"

namespace kx::inline usage {

inline constexpr std::string_view kReportDirectory = "c:\\kronalyx\\";

// One record of the period, with what the reports need of it.
struct CountedRecord {
  UsageRecord Record;
  RecordDayNumbers Days;
  std::int32_t Minutes = 0;
};

// What a visit did with the file's records: how many it counted, and how many it left out for
// a date Date2Julian cannot take. The rest lie outside the period.
struct RecordTally {
  std::int32_t Counted = 0;
  std::int32_t LeftOut = 0;
};

// Runs a record's step as it is. A report passes its own step runner instead, which shows a
// failure and tries the record again.
struct RunDirectly {
  template <class Step>
  decltype(auto) operator()(Step&& step) const {
    return std::forward<Step>(step)();
  }
};

class UsageFile;
template <class Visit, class Step = RunDirectly>
RecordTally VisitCountedRecords(UsageFile& file, const ReportPeriod& period, Visit&& visit,
                                Step&& runStep = {});
template <class Visit>
void VisitStoredRecords(UsageFile& file, Visit&& visit);

// An open usage data file and its record count; it is closed when the object goes, so a
// report that is abandoned half way leaves no file open.
class UsageFile {
 public:
  UsageFile(platform::DriveC& drive, int handle, std::int16_t recordCount);
  UsageFile(UsageFile&& other) noexcept;
  UsageFile& operator=(UsageFile&&) = delete;
  UsageFile(const UsageFile&) = delete;
  ~UsageFile();

  int Handle() const { return FileHandle; }
  std::int16_t RecordCount() const { return Count; }
  void Close();

 private:
  friend UsageFile OpenUsageFile(platform::DriveC& drive, std::string_view selectedFile);
  template <class Visit, class Step>
  friend RecordTally VisitCountedRecords(UsageFile& file, const ReportPeriod& period, Visit&& visit,
                                         Step&& runStep);
  template <class Visit>
  friend void VisitStoredRecords(UsageFile& file, Visit&& visit);

  // The 12 bytes of record n, in place in the chunk: the loop over every record stays cheap.
  // They stay valid until the next record is read.
  const std::uint8_t* RecordBytes(std::int16_t recordNumber) {
    const std::size_t offset =
        static_cast<std::size_t>(recordNumber - ChunkFirst) * kUsageRecordBytes;
    if (ChunkFirst != 0 && recordNumber >= ChunkFirst && offset + kUsageRecordBytes <= Chunk.size())
      return reinterpret_cast<const std::uint8_t*>(Chunk.data()) + offset;
    return LoadRecordBytes(recordNumber);
  }
  const std::uint8_t* LoadRecordBytes(std::int16_t recordNumber);

  // The day numbers of a record's dates; nullopt for a date Date2Julian cannot take.
  const std::optional<RecordDayNumbers>& DaysOf(const std::uint8_t* bytes) {
    const std::uint64_t dates = usage_detail::RecordDates(bytes);
    if (!HasLastDates || LastDates != dates) RememberDays(bytes, dates);
    return LastDays;
  }
  void RememberDays(const std::uint8_t* bytes, std::uint64_t dates);
  static UsageRecord Decode(const std::uint8_t* bytes) {
    UsageRecordBytes copy;
    std::memcpy(copy.data(), bytes, copy.size());
    return DecodeUsageRecord(copy);
  }

  platform::DriveC& Drive;
  int FileHandle;
  std::int16_t Count;
  // Records are fetched a chunk at a time; the reports read them strictly in order.
  std::string Chunk;
  std::int32_t ChunkFirst = 0;  // record number of the chunk's first record; 0 when empty
  UsageRecordBytes Short{};     // a last record the file holds only part of, zero-filled
  // Records in a row mostly share their dates: the day numbers of the last dates seen.
  bool HasLastDates = false;
  std::uint64_t LastDates = 0;
  std::optional<RecordDayNumbers> LastDays;
};

// Opens C:\KRONALYX\<selectedFile> on the drive. Files of 32,767 or more records are not
// supported: they raise the overflow error (6). A name that is not in the directory is
// created empty, so it has no records.
UsageFile OpenUsageFile(platform::DriveC& drive, std::string_view selectedFile);

// Visits the records that count in the period, in file order: visit(const CountedRecord&).
// Each record, its reading and its visit, is one step of runStep; a record is tallied once
// its step has returned. Bytes the file no longer has read as zeros.
//
// This loop is the reports' fast path, inlined with the reader's chunk and date cache:
// BM_SimpleTotal in bench/reports_bench.cpp holds it near BM_PlainReadInChunks, the plain
// read of the same bytes.
template <class Visit, class Step>
RecordTally VisitCountedRecords(UsageFile& file, const ReportPeriod& period, Visit&& visit,
                                Step&& runStep) {
  enum class Verdict { Counted, Outside, LeftOut };
  RecordTally tally;
  CountedRecord counted;
  for (std::int16_t n = 1; n <= file.RecordCount(); ++n) {
    const Verdict verdict = runStep([&] {
      const std::uint8_t* bytes = file.RecordBytes(n);
      const std::optional<RecordDayNumbers>& days = file.DaysOf(bytes);
      if (!days) return Verdict::LeftOut;
      if (!InPeriod(*days, period)) return Verdict::Outside;
      counted.Minutes = IntervalMinutes(bytes, *days);
      counted.Days = *days;
      counted.Record = UsageFile::Decode(bytes);
      visit(std::as_const(counted));
      return Verdict::Counted;
    });
    if (verdict == Verdict::Counted) ++tally.Counted;
    if (verdict == Verdict::LeftOut) ++tally.LeftOut;
  }
  return tally;
}

// Visits every record as the file stores it, in file order, whether a report would count it
// or not: visit(const UsageRecord&). For tools that look at the data itself.
template <class Visit>
void VisitStoredRecords(UsageFile& file, Visit&& visit) {
  for (std::int16_t n = 1; n <= file.RecordCount(); ++n) {
    const UsageRecord record = UsageFile::Decode(file.RecordBytes(n));
    visit(record);
  }
}

// Visits the records of bytes (a data file read whole) that count in the period, by the same
// rules as VisitCountedRecords, for files that the reports' reader does not open: the parts of
// an archive, files too long for it, and files read in one go. Bytes after the last whole
// record are left alone.
template <class Visit>
RecordTally VisitCountedBytes(std::string_view bytes, const ReportPeriod& period, Visit&& visit) {
  RecordTally tally;
  CountedRecord counted;
  // Records in a row mostly share their dates: the day numbers of the last ones are kept.
  bool hasLast = false;
  std::uint64_t lastDates = 0;
  std::optional<RecordDayNumbers> days;
  for (std::size_t at = 0; at + kUsageRecordBytes <= bytes.size(); at += kUsageRecordBytes) {
    const auto* record = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
    UsageRecordBytes copy;
    std::memcpy(copy.data(), record, copy.size());
    counted.Record = DecodeUsageRecord(copy);
    if (const std::uint64_t dates = usage_detail::RecordDates(record);
        !hasLast || dates != lastDates) {
      days = RecordDays(counted.Record);
      lastDates = dates;
      hasLast = true;
    }
    if (!days) {
      ++tally.LeftOut;
      continue;
    }
    if (!InPeriod(*days, period)) continue;
    counted.Minutes = IntervalMinutes(record, *days);
    counted.Days = *days;
    visit(std::as_const(counted));
    ++tally.Counted;
  }
  return tally;
}

}  // namespace kx::inline usage
