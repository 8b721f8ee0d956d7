#pragma once
// One watcher per data directory: a watcher holds an exclusive lock on a hidden file there for
// as long as it runs, so a second one cannot record the same uses again. The lock goes with
// the process, however it ends.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace kx::inline recorder {

class WatchLock {
 public:
  // Takes the lock of the data directory, or gives nullopt with holder set to a message
  // naming the watcher that has it. Throws std::runtime_error when the lock file cannot be
  // made.
  static std::optional<WatchLock> Take(const std::filesystem::path& dataDirectory,
                                       std::string& holder);

  // Whether the lock file that the data directory holds now is still the one locked (the
  // same device and inode): false once it was deleted or replaced, or the directory was
  // moved away and made again, when a second watcher could take a new lock beside this one.
  bool StillHeld(const std::filesystem::path& dataDirectory) const;

  WatchLock(WatchLock&& other) noexcept;
  WatchLock& operator=(WatchLock&& other) noexcept;
  ~WatchLock();

 private:
  WatchLock(int fd, dev_t device, ino_t inode) : Fd(fd), Device(device), Inode(inode) {}
  int Fd = -1;
  dev_t Device = 0;
  ino_t Inode = 0;
};

// The lock file's name: hidden, and not a DOS name, so Kronalyx never lists it.
inline constexpr const char* kWatchLockName = ".kronalyx-record.lock";

}  // namespace kx::inline recorder
