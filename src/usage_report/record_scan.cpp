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
  for (;;) {
    Fd = ::open(host->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (Fd < 0) return;
    if (::fstat(Fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
    // Not had: read as it is, as the reports' reader then reads it or says why not.
    if (platform::WaitForLock(Fd, LOCK_SH) != 0) break;
    // A file replaced while we waited (a move to the archive replaces it): read the new one.
    struct stat named {};
    if (::lstat(host->c_str(), &named) == 0 && named.st_dev == info.st_dev &&
        named.st_ino == info.st_ino)
      break;
    ::close(Fd);
  }
  if (withArchive)
    for (const auto& part : ArchivedParts(*host, info, Fd)) Parts.push_back(ReadPart(part));
  if (info.st_size / kUsageRecordBytes >= kUnreadableRecordCount) Whole = ReadRest(Fd);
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

void RealnessCheck::RememberDates(const UsageRecord& r, std::uint64_t dates) {
  LastReal = IsRealDate(r.StartMonth, r.StartDay, r.StartYear) &&
             IsRealDate(r.StopMonth, r.StopDay, r.StopYear);
  LastDates = dates;
  HasLast = true;
}

void NoteFile(platform::DriveC& drive, const UsageFile& file, FileProblems& problems) {
  problems.RecordCount = file.RecordCount();
  problems.TrailingBytes = drive.FileLength(file.Handle()) % kUsageRecordBytes;
}

}  // namespace kx::usage_report
