/*
 * Replaces a file by writing a temporary one in the same directory and renaming it over the
 * target, so a reader opens either the old file or the whole new one. ReplaceFile does this in one
 * call for a finished text; FileReplacement spreads it over its constructor, the stream and
 * Commit, with the destructor removing what was not committed.
 */
#include "usage_report/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace kx::usage_report {

namespace {

[[noreturn]] void Fail(const std::string& what, int error) {
  throw std::runtime_error(what + ": " + std::strerror(error));
}

mode_t CreationMode() {
  // umask gives the old mask only by setting a new one, so it is put back at once; a mask of 022
  // gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A name the textfile collector skips (it reads *.prom only) and no other writer picks.
std::string TemporaryName(const std::filesystem::path& path) {
  // Beside the target, because rename cannot cross file systems.
  return (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
}

}  // namespace

void ReplaceFile(const std::filesystem::path& path, std::string_view text) {
  std::string temporary = TemporaryName(path);
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) Fail("cannot write in " + path.parent_path().string(), errno);
  int error = 0;
  // mkstemp makes the file with mode 0600, which would shut out readers running as another user.
  if (::fchmod(fd, CreationMode()) != 0) error = errno;
  // write may take fewer bytes than asked, so the next round carries on from done.
  for (std::size_t done = 0; error == 0 && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      error = errno;
    else
      done += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    Fail("cannot write " + path.string(), error);
  }
}

FileReplacement::FileReplacement(const std::filesystem::path& path)
    : Path(path), Temporary(TemporaryName(path)) {
  const int fd = ::mkstemp(Temporary.data());
  if (fd < 0) Fail("cannot write in " + path.parent_path().string(), errno);
  const int error = ::fchmod(fd, CreationMode()) != 0 ? errno : 0;
  ::close(fd);
  if (error == 0) Out.open(Temporary, std::ios::binary | std::ios::trunc);
  // No destructor runs when a constructor throws, so the file is removed here.
  if (error != 0 || !Out) {
    ::unlink(Temporary.c_str());
    Fail("cannot write " + path.string(), error != 0 ? error : EIO);
  }
}

FileReplacement::~FileReplacement() {
  if (!Done) ::unlink(Temporary.c_str());
}

void FileReplacement::Commit() {
  // close writes out what is still buffered, and fail also remembers an earlier failed write. The
  // stream gives no errno, hence EIO.
  Out.close();
  int error = Out.fail() ? EIO : 0;
  if (error == 0) {
    // Flushed to the disk before the rename, as ReplaceFile does.
    const int fd = ::open(Temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) error = errno;
    if (fd >= 0) ::close(fd);
  }
  if (error == 0 && ::rename(Temporary.c_str(), Path.c_str()) != 0) error = errno;
  if (error != 0) Fail("cannot write " + Path.string(), error);
  // Set only after the rename; a failure before it leaves the removal to the destructor.
  Done = true;
}

}  // namespace kx::usage_report
