#include "platform/home_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace kx::inline platform {

std::optional<std::filesystem::path> HomeDirectory() {
  // A relative home would put the data wherever the program happens to start.
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir || *found->pw_dir != '/')
    return std::nullopt;
  return found->pw_dir;
}

}  // namespace kx::inline platform
