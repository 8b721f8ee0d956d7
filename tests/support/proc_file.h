#pragma once
// A file of /proc read whole. A process may end while it is read, and the stream library then
// throws from the middle of a read: such a file reads as empty, as a process already gone does.

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kx::testing {

inline std::string ReadProcFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return n < 0 ? "" : text;
}

}  // namespace kx::testing
