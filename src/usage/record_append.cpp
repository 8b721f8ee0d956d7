#include "usage/record_append.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/file_lock.h"

namespace kx {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(int error, const std::string& what, const fs::path& file) {
  throw std::system_error(error, std::generic_category(), what + " " + file.string());
}

std::string EncodeAll(std::span<const UsageRecord> records) {
  std::string bytes;
  bytes.reserve(records.size() * kUsageRecordBytes);
  for (const UsageRecord& r : records) {
    const UsageRecordBytes b = EncodeUsageRecord(r);
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return bytes;
}

// A descriptor that holds the exclusive lock of the file the path names now.
class LockedFile {
 public:
  // create: make the file when it is missing. Without it a missing file leaves Fd at -1.
  LockedFile(const fs::path& file, int flags, bool create = true) {
    // A file replaced while we waited for its lock is not the file any more: lock the new one.
    while (!TryLock(file, flags | (create ? O_CREAT : 0))) {
    }
  }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  ~LockedFile() {
    if (Fd >= 0) ::close(Fd);  // closing releases the lock
  }

  int Fd = -1;
  struct stat Info {};

 private:
  bool TryLock(const fs::path& file, int flags) {
    // Non-blocking, so that a FIFO put in the file's place cannot hang us; a final symbolic
    // link is not followed, so that no link can lead a write outside the data directory.
    Fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (Fd < 0 && errno == ENOENT && !(flags & O_CREAT)) return true;
    if (Fd < 0 && errno == ELOOP) Fail(errno, "refused the symbolic link", file);
    if (Fd < 0) Fail(errno, "cannot open", file);
    // Never waited for without end: whoever holds it so long is not writing a record.
    if (const int error = platform::WaitForLock(Fd, LOCK_EX); error != 0) {
      errno = error;
      Close();
      if (error == EWOULDBLOCK) Fail(error, "another process holds the lock of", file);
      if (error == EINTR) Fail(error, "gave up waiting, to end, for the lock of", file);
      Fail(error, "cannot lock", file);
    }
    if (::fstat(Fd, &Info) != 0) Fail(Close(), "cannot read", file);
    if (!S_ISREG(Info.st_mode)) {
      Close();
      Fail(EINVAL, "refused what is not a regular file:", file);
    }
    struct stat named {};
    if (::lstat(file.c_str(), &named) == 0 && named.st_dev == Info.st_dev &&
        named.st_ino == Info.st_ino)
      return true;
    Close();
    return false;
  }
  int Close() {
    const int error = errno;
    ::close(Fd);
    Fd = -1;
    return error;
  }
};

// Writes all the bytes at offset, or where the descriptor writes when none is given (under
// O_APPEND, the end of the file); gives the errno of the failure.
int WriteAll(int fd, std::string_view bytes, std::optional<off_t> offset = std::nullopt) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const char* from = bytes.data() + done;
    const std::size_t left = bytes.size() - done;
    const ssize_t n = offset ? ::pwrite(fd, from, left, *offset + static_cast<off_t>(done))
                             : ::write(fd, from, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Appends under the lock; the file as locked and the offset of the first new record.
std::pair<struct stat, off_t> Append(const fs::path& file, const std::string& bytes, bool durable) {
  LockedFile locked(file, O_WRONLY | O_APPEND);
  const off_t aligned = locked.Info.st_size - locked.Info.st_size % kUsageRecordBytes;
  if (aligned != locked.Info.st_size && ::ftruncate(locked.Fd, aligned) != 0)
    Fail(errno, "cannot repair", file);
  int error = WriteAll(locked.Fd, bytes);
  if (error == 0 && durable && ::fdatasync(locked.Fd) != 0) error = errno;
  if (error != 0) {
    // A part of a record would be a torn tail: take the part back.
    const int ignored = ::ftruncate(locked.Fd, aligned);
    static_cast<void>(ignored);
    Fail(error, "cannot write", file);
  }
  return {locked.Info, aligned};
}

}  // namespace

void AppendUsageRecords(const fs::path& file, std::span<const UsageRecord> records) {
  Append(file, EncodeAll(records), false);
}

RecordPlace AppendDurableRecord(const fs::path& file, const UsageRecord& record) {
  const auto [info, offset] = Append(file, EncodeAll(std::span(&record, 1)), true);
  return {info.st_dev, info.st_ino, offset};
}

bool RewriteUsageRecord(const fs::path& file, const RecordPlace& place, const UsageRecord& expected,
                        const UsageRecord& replacement) {
  // Not O_APPEND: that would make the positioned write an append.
  LockedFile locked(file, O_RDWR, false);
  if (locked.Fd < 0 || locked.Info.st_dev != place.Device || locked.Info.st_ino != place.Inode ||
      locked.Info.st_size < place.Offset + kUsageRecordBytes)
    return false;
  UsageRecordBytes there{};
  const ssize_t got = ::pread(locked.Fd, there.data(), there.size(), place.Offset);
  if (got < 0) Fail(errno, "cannot read", file);
  if (got != kUsageRecordBytes || there != EncodeUsageRecord(expected)) return false;
  const UsageRecordBytes bytes = EncodeUsageRecord(replacement);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  int error = WriteAll(locked.Fd, text, place.Offset);
  if (error == 0 && ::fdatasync(locked.Fd) != 0) error = errno;
  if (error != 0) {
    // Whatever part was written, the record is put back as it was, so the caller still finds
    // what it wrote last.
    const std::string_view old(reinterpret_cast<const char*>(there.data()), there.size());
    static_cast<void>(WriteAll(locked.Fd, old, place.Offset));
    Fail(error, "cannot write", file);
  }
  return true;
}

void ReplaceUsageFile(const fs::path& file, std::span<const UsageRecord> records) {
  const std::string bytes = EncodeAll(records);
  LockedFile locked(file, O_WRONLY);
  // The new content goes into a hidden file beside the old one and is renamed over it, so a
  // failure part way leaves the old file whole.
  std::string temporary =
      (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) Fail(errno, "cannot write beside", file);
  int error = WriteAll(fd, bytes);
  if (error == 0 && ::fchmod(fd, locked.Info.st_mode & 07777) != 0) error = errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    Fail(error, "cannot write", file);
  }
}

void InstallUsageFile(const fs::path& file, const fs::path& temporary) {
  // Under the lock, so that an append waiting for it lands in the new file, not the old one.
  LockedFile locked(file, O_WRONLY);
  int error = 0;
  if (::chmod(temporary.c_str(), locked.Info.st_mode & 07777) != 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) error = errno;
  if (error != 0) Fail(error, "cannot write", file);
}

bool AppendUsageRecordsFrom(const fs::path& file, int source, std::int64_t count,
                            std::optional<std::int64_t> most, std::int64_t& held) {
  LockedFile locked(file, O_WRONLY | O_APPEND);
  const off_t aligned = locked.Info.st_size - locked.Info.st_size % kUsageRecordBytes;
  held = aligned / kUsageRecordBytes;
  if (most && held + count > *most) return false;
  if (aligned != locked.Info.st_size && ::ftruncate(locked.Fd, aligned) != 0)
    Fail(errno, "cannot repair", file);
  std::array<char, 1 << 16> chunk{};
  const off_t bytes = static_cast<off_t>(count) * kUsageRecordBytes;
  int error = 0;
  for (off_t at = 0; error == 0 && at < bytes;) {
    const ssize_t got =
        ::pread(source, chunk.data(),
                static_cast<std::size_t>(std::min<off_t>(chunk.size(), bytes - at)), at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error = got < 0 ? errno : EIO;
      break;
    }
    error = WriteAll(locked.Fd, std::string_view(chunk.data(), static_cast<std::size_t>(got)));
    at += got;
  }
  if (error != 0) {
    // All or nothing: the part that was added is taken back.
    const int ignored = ::ftruncate(locked.Fd, aligned);
    static_cast<void>(ignored);
    Fail(error, "cannot write", file);
  }
  return true;
}

}  // namespace kx
