#pragma once
// The C library reads the local time zone once. A zone set anew while the recorder runs (the
// file of /etc/localtime, or of TZ=:FILE, replaced or pointed elsewhere) is seen here, so that
// the uses open then can be ended in the old local time and the next ones begun in the new.

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>

namespace kx::inline recorder {

class ZoneWatch {
 public:
  ZoneWatch();
  // True once each time the zone's file has changed since the last call; the library still
  // holds the old zone until Reload.
  bool Changed();
  // Makes the library read the zone again.
  static void Reload();

 private:
  struct Identity {
    dev_t Device = 0;
    ino_t Inode = 0;
    timespec Modified{};
    off_t Size = 0;
    std::string Target;  // where a symbolic link points
    bool operator==(const Identity& other) const;
  };
  std::optional<Identity> Read() const;

  std::string File;  // "" when the zone is a rule in TZ, which cannot change
  std::optional<Identity> Last;
};

}  // namespace kx::inline recorder
