/*
 * Holds a flock on a file in the data directory for as long as the WatchLock owns its descriptor.
 * The file itself is never removed; its text, the holder's pid, serves only the message to a
 * second watcher.
 */
#include "recorder/watch_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace kx::inline recorder {

std::optional<WatchLock> WatchLock::Take(const std::filesystem::path& dataDirectory,
                                         std::string& holder) {
  const std::filesystem::path file = dataDirectory / kWatchLockName;
  // There is no O_TRUNC, which would wipe the holder's pid before the lock is won. O_CLOEXEC keeps
  // a program started by exec from inheriting the lock.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0)
    throw std::runtime_error("cannot make the lock " + file.string() + ": " + std::strerror(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw std::runtime_error("refused the lock " + file.string() + ": not a regular file");
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, as pread and close may change errno.
    const int error = errno;
    char pid[32] = {};
    const ssize_t got = ::pread(fd, pid, sizeof pid - 1, 0);
    ::close(fd);
    if (error != EWOULDBLOCK)
      throw std::runtime_error("cannot lock " + file.string() + ": " + std::strerror(error));
    std::string who = got > 0 ? std::string(pid, static_cast<std::size_t>(got)) : "";
    // For an empty text npos + 1 is 0, which erases nothing amiss.
    who.erase(who.find_last_not_of("\n") + 1);
    holder = "another watcher" + (who.empty() ? "" : " (process " + who + ")") +
             " already records the uses in " + dataDirectory.string();
    return std::nullopt;
  }
  // The holder's pid, for the message a second watcher gives.
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Emptied first: "99" written over "12345" would leave old digits behind.
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    // The lock holds without it.
  }
  return WatchLock(fd, info.st_dev, info.st_ino);
}

bool WatchLock::StillHeld(const std::filesystem::path& dataDirectory) const {
  struct stat named {};
  // lstat, so a link put in the file's place counts as a replacement.
  return ::lstat((dataDirectory / kWatchLockName).c_str(), &named) == 0 && named.st_dev == Device &&
         named.st_ino == Inode;
}

WatchLock::WatchLock(WatchLock&& other) noexcept
    : Fd(other.Fd), Device(other.Device), Inode(other.Inode) {
  other.Fd = -1;
}

WatchLock& WatchLock::operator=(WatchLock&& other) noexcept {
  // The old lock passes to other, whose destructor releases it.
  std::swap(Fd, other.Fd);
  std::swap(Device, other.Device);
  std::swap(Inode, other.Inode);
  return *this;
}

WatchLock::~WatchLock() {
  if (Fd >= 0) ::close(Fd);
}

}  // namespace kx::inline recorder
