#include "usage_report/record_scan.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_lock.h"
#include "platform/runtime_error.h"
#include "usage/catalogue.h"
#include "usage/record_archive.h"

namespace kx::usage_report {

namespace {

// The whole of what fd reads; a failure throws as the reports' reader would.
std::string ReadRest(int fd) {
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw RuntimeError{error_code::kDeviceIoError};
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// The bytes of a file of the given size: one read, while nothing can append to it.
ReadBytes ReadSized(int fd, off_t size) {
  const auto wanted = static_cast<std::size_t>(size);
  auto bytes = std::make_unique_for_overwrite<char[]>(wanted);
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t n = ::read(fd, bytes.get() + got, wanted - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw RuntimeError{error_code::kDeviceIoError};
    if (n == 0) break;  // cut short by a writer that takes no lock: what there is
    got += static_cast<std::size_t>(n);
  }
  return ReadBytes(std::move(bytes), got);
}

std::string ReadPart(const std::filesystem::path& part) {
  const int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0)
    throw RuntimeError{errno == EACCES ? error_code::kPermissionDenied
                                       : error_code::kDeviceIoError};
  try {
    std::string bytes = ReadRest(fd);
    ::close(fd);
    return bytes;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

}  // namespace

HeldRecords::HeldRecords(platform::DriveC& drive, std::string_view name, bool withArchive) {
  const auto host = drive.HostPath(std::string(kDataDirectory) + std::string(name));
  if (!host) return;  // the reports' reader says what is wrong with it
  struct stat info {};
  bool locked = false;
  for (;;) {
    Fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (Fd < 0) return;
    if (::fstat(Fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
    // Not had: read as it is, as the reports' reader then reads it or says why not.
    locked = platform::WaitForLock(Fd, LOCK_SH) == 0;
    if (!locked) break;
    // A file replaced while we waited (a move to the archive replaces it): read the new one.
    struct stat named {};
    if (::lstat(host->c_str(), &named) == 0 && named.st_dev == info.st_dev &&
        named.st_ino == info.st_ino) {
      info = named;  // its size under the lock: an append part way would show as a part record
      break;
    }
    ::close(Fd);
  }
  try {
    if (withArchive)
      for (const auto& part : ArchivedParts(*host, info, Fd)) Parts.push_back(ReadPart(part));
    if (info.st_size / kUsageRecordBytes >= kUnreadableRecordCount)
      Whole = ReadRest(Fd);
    else if (locked)
      Read = ReadSized(Fd, info.st_size);
  } catch (...) {
    ::close(Fd);  // no destructor runs for a constructor that throws
    throw;
  }
}

HeldRecords::~HeldRecords() {
  if (Fd >= 0) ::close(Fd);  // closing releases the lock
}

void HeldRecords::Note(FileProblems& problems) const {
  for (const std::string& part : Parts)
    problems.Archived += static_cast<std::int64_t>(part.size() / kUsageRecordBytes);
  if (!Whole) return;
  problems.RecordCount = static_cast<std::int64_t>(Whole->size() / kUsageRecordBytes);
  problems.TrailingBytes = static_cast<std::int64_t>(Whole->size() % kUsageRecordBytes);
  problems.TooLong = true;
}

namespace {

const DateFacts& DateOf(std::int16_t year, std::uint8_t month, std::uint8_t day) {
  return FactsOfStoredDate(StoredDate(year, month, day));
}

}  // namespace

namespace record_scan_detail {

KnownDate knownDates[std::size_t{1} << kKnownDateBits];

const DateFacts& LearnDate(std::uint32_t stored) {
  UsageRecord both;
  both.StartYear = both.StopYear = static_cast<std::int16_t>(stored & 0xFFFF);
  both.StartMonth = both.StopMonth = static_cast<std::uint8_t>(stored >> 24);
  both.StartDay = both.StopDay = static_cast<std::uint8_t>(stored >> 16);
  const std::optional<RecordDayNumbers> days = RecordDays(both);
  KnownDate& slot = KnownDateSlot(stored);
  slot.Stored = stored;
  slot.Known = true;
  slot.Facts = {days ? days->StartDay : 0, days.has_value(),
                IsRealDate(both.StartMonth, both.StartDay, both.StartYear)};
  return slot.Facts;
}

}  // namespace record_scan_detail

std::optional<RecordDayNumbers> KnownRecordDays(const UsageRecord& r) {
  // A copy: the stop's date may take the start's place in the table.
  const DateFacts start = DateOf(r.StartYear, r.StartMonth, r.StartDay);
  if (!start.Readable) return std::nullopt;
  const DateFacts& stop = DateOf(r.StopYear, r.StopMonth, r.StopDay);
  if (!stop.Readable) return std::nullopt;
  return RecordDayNumbers{start.Day, stop.Day};
}

void RealnessCheck::RememberDates(const UsageRecord& r, std::uint64_t dates) {
  LastReal = DateOf(r.StartYear, r.StartMonth, r.StartDay).Real &&
             DateOf(r.StopYear, r.StopMonth, r.StopDay).Real;
  LastDates = dates;
  HasLast = true;
}

void SharedDates::Remember(const UsageRecord& r, std::uint64_t dates) {
  // A copy: the stop's date may take the start's place in the table.
  const DateFacts start = DateOf(r.StartYear, r.StartMonth, r.StartDay);
  const DateFacts& stop = DateOf(r.StopYear, r.StopMonth, r.StopDay);
  Known = true;
  Dates = dates;
  Days = start.Readable && stop.Readable ? std::optional<RecordDayNumbers>({start.Day, stop.Day})
                                         : std::nullopt;
  Real = start.Real && stop.Real;
  StartKey = DateOrderKey(r.StartYear, r.StartMonth, r.StartDay);
  StopKey = DateOrderKey(r.StopYear, r.StopMonth, r.StopDay);
}

void NoteFile(platform::DriveC& drive, const UsageFile& file, FileProblems& problems) {
  problems.RecordCount = file.RecordCount();
  problems.TrailingBytes = drive.FileLength(file.Handle()) % kUsageRecordBytes;
}

}  // namespace kx::usage_report
