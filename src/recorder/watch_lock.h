#pragma once
// One watcher per data directory: a watcher holds an exclusive lock on a hidden file there for
// as long as it runs, so a second one cannot record the same uses again. The lock goes with
// the process, however it ends.

#include <filesystem>
#include <optional>
#include <string>

namespace kx {

class WatchLock {
 public:
  // Takes the lock of the data directory, or gives nullopt with holder set to a message
  // naming the watcher that has it. Throws std::runtime_error when the lock file cannot be
  // made.
  static std::optional<WatchLock> Take(const std::filesystem::path& dataDirectory,
                                       std::string& holder);

  WatchLock(WatchLock&& other) noexcept;
  WatchLock& operator=(WatchLock&& other) noexcept;
  ~WatchLock();

 private:
  explicit WatchLock(int fd) : Fd(fd) {}
  int Fd = -1;
};

// The lock file's name: hidden, and not a DOS name, so Kronalyx never lists it.
inline constexpr const char* kWatchLockName = ".kronalyx-record.lock";

}  // namespace kx
