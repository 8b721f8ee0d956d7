#include "recorder/zone_watch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace kx::inline recorder {

namespace {

// The file the library reads the zone from, as it finds it; "" for a rule in TZ.
std::string ZoneFile() {
  const char* tz = std::getenv("TZ");
  if (!tz) return "/etc/localtime";
  if (tz[0] != ':') return "";
  const std::string file = tz + 1;
  if (file.empty()) return "/etc/localtime";
  return file[0] == '/' ? file : "/usr/share/zoneinfo/" + file;
}

}  // namespace

bool ZoneWatch::Identity::operator==(const Identity& other) const {
  return Device == other.Device && Inode == other.Inode &&
         Modified.tv_sec == other.Modified.tv_sec && Modified.tv_nsec == other.Modified.tv_nsec &&
         Size == other.Size && Target == other.Target;
}

ZoneWatch::ZoneWatch() : File(ZoneFile()) { Last = Read(); }

std::optional<ZoneWatch::Identity> ZoneWatch::Read() const {
  if (File.empty()) return std::nullopt;
  struct stat info {};
  if (::stat(File.c_str(), &info) != 0) return std::nullopt;
  Identity identity{info.st_dev, info.st_ino, info.st_mtim, info.st_size, {}};
  char target[4096];
  const ssize_t n = ::readlink(File.c_str(), target, sizeof target);
  if (n > 0) identity.Target.assign(target, static_cast<std::size_t>(n));
  return identity;
}

bool ZoneWatch::Changed() {
  if (File.empty()) return false;
  std::optional<Identity> now = Read();
  if (now == Last) return false;
  Last = std::move(now);
  return true;
}

void ZoneWatch::Reload() {
  // The library reads the zone again only when TZ says something else than it did.
  const char* tz = std::getenv("TZ");
  const std::optional<std::string> saved = tz ? std::optional<std::string>(tz) : std::nullopt;
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  if (saved)
    ::setenv("TZ", saved->c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace kx::inline recorder
