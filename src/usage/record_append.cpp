#include "usage/record_append.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/file_lock.h"
#include "usage/record_archive.h"
#include "usage/record_archive_steps.h"

namespace kx::inline usage {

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
  // Holds fd, locked already, in place of the file held until now.
  void Adopt(int fd) {
    ::close(Fd);
    Fd = fd;
    ::fstat(Fd, &Info);
    Created = false;
  }

  int Fd = -1;
  struct stat Info {};
  bool Created = false;  // the file did not exist until this lock made it

 private:
  bool TryLock(const fs::path& file, int flags) {
    // Non-blocking, so that a FIFO put in the file's place cannot hang us; a final symbolic
    // link is not followed, so that no link can lead a write outside the data directory.
    constexpr int kOpen = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    Fd = ::open(file.c_str(), (flags & ~O_CREAT) | kOpen);
    Created = false;
    if (Fd < 0 && errno == ENOENT && (flags & O_CREAT)) {
      // Made apart from opening, so that a file this lock made is known to be its own.
      Fd = ::open(file.c_str(), flags | O_EXCL | kOpen, 0644);
      if (Fd < 0 && errno == EEXIST) return false;
      Created = Fd >= 0;
    }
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

int SyncDirectory(const fs::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

// A hidden file beside final, opened for appending, holding bytes and the mode given, on the
// disk; its name in temporary. Gives the descriptor, or -1 with errno.
int WriteHidden(const fs::path& final, std::string_view bytes, mode_t mode,
                std::string& temporary) {
  temporary = (final.parent_path() / ("." + final.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_APPEND | O_CLOEXEC);
  if (fd < 0) return -1;
  int error = WriteAll(fd, bytes);
  if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (error == 0) return fd;
  ::close(fd);
  ::unlink(temporary.c_str());
  errno = error;
  return -1;
}

// Ends the moves a crash stopped part way: a part whose data file was replaced takes its name,
// one whose records are still in the data file goes, and so do files half written.
void FinishMoves(const fs::path& file, const LockedFile& locked) {
  const fs::path archive = ArchiveDirectoryOf(file);
  std::error_code error;
  if (!fs::is_directory(archive, error)) return;
  const std::string hidden = "." + archive_detail::BaseOf(file) + ".";
  bool changed = false;
  for (const auto& entry : fs::directory_iterator(archive, error)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, hidden.size(), hidden) == 0) {
      changed |= fs::remove(entry.path(), error);
      continue;
    }
    const auto part = archive_detail::ParsePart(file, name);
    if (!part || !part->From) continue;
    if (archive_detail::MoveWentThrough(entry.path(), *part->From, locked.Info, locked.Fd))
      fs::rename(entry.path(), archive / archive_detail::PartName(file, part->Number), error);
    else
      fs::remove(entry.path(), error);
    changed = true;
  }
  if (changed) SyncDirectory(archive);
}

// Moves the older records of the locked file into a new part of its archive, and then holds
// the lock of the data file that took its place, of the newer records; the part, or "" when
// there are too few records to move.
std::string MoveOlderRecords(const fs::path& file, LockedFile& locked, off_t length) {
  const std::int64_t moving = length / kUsageRecordBytes - kRecordsKeptByMove;
  if (moving <= 0) return "";
  std::string bytes(static_cast<std::size_t>(length), '\0');
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n =
        ::pread(locked.Fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(n < 0 ? errno : EIO, "cannot read", file);
    done += static_cast<std::size_t>(n);
  }
  const std::string_view older = std::string_view(bytes).substr(0, moving * kUsageRecordBytes);
  const std::string_view newer = std::string_view(bytes).substr(older.size());
  const mode_t mode = locked.Info.st_mode & 07777;

  const fs::path archive = ArchiveDirectoryOf(file);
  struct stat directory {};
  if (::stat(file.parent_path().c_str(), &directory) != 0) Fail(errno, "cannot archive", file);
  if (::mkdir(archive.c_str(), directory.st_mode & 07777) != 0 && errno != EEXIST)
    Fail(errno, "cannot make the archive", archive);
  std::uint64_t number = 1;
  std::error_code listed;
  for (const auto& entry : fs::directory_iterator(archive, listed))
    if (const auto part = archive_detail::ParsePart(file, entry.path().filename().string()))
      number = std::max(number, part->Number + 1);
  if (listed) Fail(listed.value(), "cannot read the archive", archive);
  const fs::path part = archive / archive_detail::PartName(file, number);
  // Named after the data file's inode until that file is replaced: see record_archive.h.
  const fs::path moving_part = part.string() + "." + std::to_string(locked.Info.st_ino);

  std::string temporary;
  int fd = WriteHidden(part, older, mode, temporary);
  if (fd < 0) Fail(errno, "cannot archive the older records of", file);
  ::close(fd);
  if (::rename(temporary.c_str(), moving_part.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    Fail(error, "cannot archive the older records of", file);
  }
  SyncDirectory(archive);

  // Locked before it takes the name, so that no other writer can come in between. Written in
  // the archive, where the next move clears what a crash left, and not beside the data file,
  // where kronalyx-write's own hidden files are that no lock guards.
  fd = WriteHidden(archive / file.filename(), newer, mode, temporary);
  int error = fd < 0 ? errno : 0;
  if (error == 0 && ::flock(fd, LOCK_EX) != 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) error = errno;
  if (error != 0) {
    if (fd >= 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
    }
    ::unlink(moving_part.c_str());  // its records are still in the data file
    Fail(error, "cannot archive the older records of", file);
  }
  locked.Adopt(fd);
  SyncDirectory(file.parent_path());

  // Should this fail, the part still counts as moved, and the next append names it.
  if (::rename(moving_part.c_str(), part.c_str()) == 0) SyncDirectory(archive);
  return part.string();
}

// The offset of the last whole record of the file that is record.
std::optional<off_t> FindRecord(int fd, const UsageRecordBytes& record, off_t length) {
  std::string bytes(static_cast<std::size_t>(length - length % kUsageRecordBytes), '\0');
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n =
        ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    done += static_cast<std::size_t>(n);
  }
  const std::string_view wanted(reinterpret_cast<const char*>(record.data()), record.size());
  for (std::size_t at = bytes.size(); at >= kUsageRecordBytes; at -= kUsageRecordBytes)
    if (std::string_view(bytes).substr(at - kUsageRecordBytes, kUsageRecordBytes) == wanted)
      return static_cast<off_t>(at - kUsageRecordBytes);
  return std::nullopt;
}

struct Appended {
  struct stat Info {};
  off_t Offset = 0;  // of the first new record
};

// Appends under the lock; with archived, moving the older records out first when the file
// would grow past what the reports read, and setting it to the part they went to at once,
// so that a failure of the append itself does not hide the move.
Appended Append(const fs::path& file, const std::string& bytes, bool durable,
                std::string* archived) {
  const bool archive = archived != nullptr;
  // Read as well as written: a move to the archive reads the records.
  LockedFile locked(file, O_RDWR | O_APPEND);
  if (archive) FinishMoves(file, locked);
  Appended done;
  off_t aligned = locked.Info.st_size - locked.Info.st_size % kUsageRecordBytes;
  if (aligned != locked.Info.st_size && ::ftruncate(locked.Fd, aligned) != 0)
    Fail(errno, "cannot repair", file);
  const auto records = static_cast<std::int64_t>((aligned + bytes.size()) / kUsageRecordBytes);
  if (archive && records >= kUnreadableRecordCount) {
    *archived = MoveOlderRecords(file, locked, aligned);
    aligned = locked.Info.st_size;
  }
  int error = WriteAll(locked.Fd, bytes);
  if (error == 0 && durable && ::fdatasync(locked.Fd) != 0) error = errno;
  if (error != 0) {
    // A part of a record would be a torn tail: take the part back, and a file made for the
    // records and left without any is no data file.
    const int ignored = ::ftruncate(locked.Fd, aligned);
    static_cast<void>(ignored);
    if (locked.Created && aligned == 0) ::unlink(file.c_str());
    Fail(error, "cannot write", file);
  }
  done.Info = locked.Info;
  done.Offset = aligned;
  return done;
}

}  // namespace

void AppendUsageRecords(const fs::path& file, std::span<const UsageRecord> records) {
  Append(file, EncodeAll(records), false, nullptr);
}

RecordPlace AppendDurableRecord(const fs::path& file, const UsageRecord& record,
                                std::string* archived) {
  std::string moved;
  const Appended done =
      Append(file, EncodeAll(std::span(&record, 1)), true, archived ? archived : &moved);
  return {done.Info.st_dev, done.Info.st_ino, done.Offset};
}

bool RewriteUsageRecord(const fs::path& file, RecordPlace& place, const UsageRecord& expected,
                        const UsageRecord& replacement) {
  // Not O_APPEND: that would make the positioned write an append.
  LockedFile locked(file, O_RDWR, false);
  if (locked.Fd < 0) return false;
  if (locked.Info.st_dev != place.Device || locked.Info.st_ino != place.Inode) {
    // Replaced, as a move to the archive replaces it: the record is where the new file has it.
    const auto found = FindRecord(locked.Fd, EncodeUsageRecord(expected), locked.Info.st_size);
    if (!found) return false;
    place = {locked.Info.st_dev, locked.Info.st_ino, *found};
  }
  if (locked.Info.st_size < place.Offset + kUsageRecordBytes) return false;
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

}  // namespace kx::inline usage
