#include "usage_report/record_scan.h"

#include <cstring>
#include <string>

#include "dates/date_arith.h"
#include "platform/runtime_error.h"
#include "usage/catalogue.h"

namespace kx::usage_report {

namespace {

constexpr std::int32_t kChunkRecords = 4096;
constexpr std::int64_t kUnsupportedRecordCount = 32767;

class OpenFile {
 public:
  OpenFile(platform::DriveC& drive, std::string_view name)
      : Drive(drive),
        Handle(drive.OpenRecordFile(std::string(kDataDirectory) + std::string(name))) {}
  ~OpenFile() { Drive.Close(Handle); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  platform::DriveC& Drive;
  const int Handle;
};

bool RealClock(std::uint8_t hour, std::uint8_t minute) { return hour <= 23 && minute <= 59; }

// Both dates of a record are real dates; the clocks are looked at record by record.
bool RealDates(const UsageRecord& r) {
  return IsRealDate(r.StartMonth, r.StartDay, r.StartYear) &&
         IsRealDate(r.StopMonth, r.StopDay, r.StopYear);
}

// Records in a row mostly share their dates: what they gave is kept for the next record.
struct DatesSeen {
  bool Has = false;
  std::uint64_t Dates = 0;
  std::optional<RecordDayNumbers> Days;
  bool Real = false;
};

}  // namespace

void ScanDataFile(platform::DriveC& drive, std::string_view name, RecordSink& sink,
                  FileProblems& problems) {
  OpenFile file(drive, name);
  const std::int64_t length = drive.FileLength(file.Handle);
  problems.RecordCount = length / kUsageRecordBytes;
  problems.TrailingBytes = length % kUsageRecordBytes;
  if (problems.RecordCount >= kUnsupportedRecordCount) throw RuntimeError{error_code::kOverflow};
  DatesSeen seen;
  for (std::int64_t first = 0; first < problems.RecordCount; first += kChunkRecords) {
    const std::string chunk =
        drive.ReadRecord(file.Handle, static_cast<std::int32_t>(first / kChunkRecords + 1),
                         kChunkRecords * kUsageRecordBytes);
    const std::int64_t wanted = std::min<std::int64_t>(kChunkRecords, problems.RecordCount - first);
    const std::int64_t whole = std::min<std::int64_t>(wanted, chunk.size() / kUsageRecordBytes);
    // Records the file no longer holds (it shrank while read) have no year: left out.
    problems.LeftOut += wanted - whole;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(chunk.data());
    for (std::int64_t i = 0; i < whole; ++i, bytes += kUsageRecordBytes) {
      const std::uint64_t dates = usage_detail::RecordDates(bytes);
      if (!seen.Has || seen.Dates != dates) {
        UsageRecordBytes copy;
        std::memcpy(copy.data(), bytes, copy.size());
        const UsageRecord record = DecodeUsageRecord(copy);
        seen = {true, dates, RecordDays(record), RealDates(record)};
      }
      if (!seen.Days) {
        ++problems.LeftOut;
        continue;
      }
      if (!seen.Real || !RealClock(bytes[5], bytes[4]) || !RealClock(bytes[11], bytes[10]))
        ++problems.Unreal;
      sink.Take(bytes, *seen.Days);
    }
  }
}

}  // namespace kx::usage_report
