#include "platform/drive_c.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "platform/home_directory.h"
#include "platform/runtime_error.h"

namespace kx::inline platform {

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool IsDosNameCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (std::isalnum(u) && u < 0x80) return true;
  return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

[[noreturn]] void RaiseFromErrno(int error) {
  switch (error) {
    case ENOENT:
      throw RuntimeError{error_code::kFileNotFound};
    case ENOTDIR:
      throw RuntimeError{error_code::kPathNotFound};
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY:
    case EISDIR:
      throw RuntimeError{error_code::kPermissionDenied};
    case ENOSPC:
    case EDQUOT:
      throw RuntimeError{error_code::kDiskFull};
    default:
      throw RuntimeError{error_code::kDeviceIoError};
  }
}

// Splits "C:\KRONALYX\FILE.KXD" into its components; nullopt when the path is not one DOS
// could name on drive C.
std::optional<std::vector<std::string>> Components(std::string_view dosPath) {
  if (dosPath.size() >= 2 && dosPath[1] == ':') {
    if (std::toupper(static_cast<unsigned char>(dosPath[0])) != 'C') return std::nullopt;
    dosPath.remove_prefix(2);
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= dosPath.size()) {
    const std::size_t end = std::min(dosPath.find('\\', start), dosPath.size());
    const std::string_view part = dosPath.substr(start, end - start);
    if (!part.empty()) parts.push_back(Upper(part));
    start = end + 1;
  }
  return parts;
}

// Calls visit with every entry of dir. A directory that cannot be read, or stops being
// readable part way, ends the walk rather than throwing past the program.
template <class Visit>
void ForEachEntry(const fs::path& dir, Visit visit) {
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
    visit(*it);
}

enum class Kind { Directory, File };

bool IsKind(const fs::path& path, Kind kind) {
  std::error_code error;
  return kind == Kind::Directory ? fs::is_directory(path, error) : fs::is_regular_file(path, error);
}

// The host entry in dir whose DOS name is dosName. Of several that differ only in case, one
// of the kind wanted wins, then the first in byte order, so that a file listed by a search
// is the one that opens.
std::optional<fs::path> FindEntry(const fs::path& dir, const std::string& dosName, Kind kind) {
  // The upper-case spelling sorts before every other spelling of the name, so when it is
  // there and of the kind wanted it is the one the walk would pick: a drive of many files is
  // not read through once per file.
  if (fs::path exact = dir / dosName; IsKind(exact, kind)) return exact;
  std::optional<std::string> best;
  bool bestIsKind = false;
  ForEachEntry(dir, [&](const fs::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    if (!IsValidDosName(name) || Upper(name) != dosName) return;
    const bool isKind = IsKind(entry.path(), kind);
    if (!best || (isKind && !bestIsKind) || (isKind == bestIsKind && name < *best)) {
      best = name;
      bestIsKind = isKind;
    }
  });
  if (!best) return std::nullopt;
  return dir / *best;
}

// The host path of DOS components below root: directories on the way, then an entry that is
// preferably of the kind asked for.
std::optional<fs::path> Resolve(const fs::path& root, const std::vector<std::string>& parts,
                                Kind last) {
  fs::path at = root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!IsValidDosName(parts[i])) return std::nullopt;
    const auto entry = FindEntry(at, parts[i], i + 1 == parts.size() ? last : Kind::Directory);
    if (!entry) return std::nullopt;
    at = *entry;
  }
  return at;
}

struct Split83 {
  std::string Base, Extension;
};

Split83 SplitName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {std::string(name), ""};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

// DOS wildcard matching on the padded 8.3 fields: "*" fills its field with "?".
bool FieldMatches(const std::string& pattern, const std::string& name, std::size_t width) {
  std::string padded;
  for (char c : pattern) {
    if (c == '*') break;
    padded += c;
  }
  if (pattern.find('*') != std::string::npos) padded.resize(width, '?');
  padded.resize(width, ' ');
  std::string value = name;
  value.resize(width, ' ');
  for (std::size_t i = 0; i < width; ++i)
    if (padded[i] != '?' && padded[i] != value[i]) return false;
  return true;
}

bool WildcardMatches(const std::string& pattern, const std::string& name) {
  const Split83 p = SplitName(pattern), n = SplitName(name);
  return FieldMatches(p.Base, n.Base, 8) && FieldMatches(p.Extension, n.Extension, 3);
}

// Recorders rewrite a record in place under an exclusive lock, so a read under a shared one
// never sees half of a change. A lock held for long is a locked file, which a retry may get
// past; a file system without locks is read as it is.
class SharedReadLock {
 public:
  explicit SharedReadLock(int fd) : Fd(fd) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (::flock(Fd, LOCK_SH | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) {
        Fd = -1;
        return;
      }
      if (std::chrono::steady_clock::now() > until)
        throw RuntimeError{error_code::kPermissionDenied};
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  SharedReadLock(const SharedReadLock&) = delete;
  SharedReadLock& operator=(const SharedReadLock&) = delete;
  ~SharedReadLock() {
    if (Fd >= 0) ::flock(Fd, LOCK_UN);
  }

 private:
  int Fd;
};

}  // namespace

bool IsValidDosName(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
  if (dot != std::string_view::npos && extension.empty()) return false;
  return std::all_of(base.begin(), base.end(), IsDosNameCharacter) &&
         std::all_of(extension.begin(), extension.end(), IsDosNameCharacter);
}

DriveC::DriveC(fs::path root) : RootDirectory(std::move(root)) {}
DriveC::DriveC(DriveC&&) noexcept = default;
DriveC& DriveC::operator=(DriveC&&) noexcept = default;
DriveC::~DriveC() { CloseAll(); }

fs::path DriveC::DefaultRoot() {
  if (const char* drive = std::getenv("KRONALYX_DRIVE_C"); drive && *drive) return drive;
  // As the XDG rules say, a relative XDG_DATA_HOME is ignored.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
    return fs::path(data) / "kronalyx" / "C";
  // Never a directory relative to wherever the program happens to be started.
  const auto home = HomeDirectory();
  if (!home)
    throw std::runtime_error(
        "no home directory (HOME is not set or not an absolute path, and the password "
        "database has none): set KRONALYX_DRIVE_C to the directory of drive C");
  return *home / ".local" / "share" / "kronalyx" / "C";
}

std::optional<fs::path> DriveC::HostPath(std::string_view dosPath) const {
  const auto parts = Components(dosPath);
  if (!parts) return std::nullopt;
  return Resolve(RootDirectory, *parts, Kind::File);
}

std::string DriveC::FindFirst(std::string_view dosPattern) {
  Matches.clear();
  NextMatch = 0;
  const std::size_t slash = dosPattern.rfind('\\');
  const std::string_view dirPart =
      slash == std::string_view::npos ? std::string_view{} : dosPattern.substr(0, slash);
  const std::string namePattern =
      Upper(slash == std::string_view::npos ? dosPattern : dosPattern.substr(slash + 1));
  const auto dirParts = Components(dirPart);
  const auto dir = dirParts ? Resolve(RootDirectory, *dirParts, Kind::Directory) : std::nullopt;
  if (dir) {
    ForEachEntry(*dir, [&](const fs::directory_entry& entry) {
      const std::string name = entry.path().filename().string();
      // Links are followed: a link to a file is that file, a link to a directory is not one.
      if (!IsValidDosName(name) || !IsKind(entry.path(), Kind::File)) return;
      const std::string dosName = Upper(name);
      if (WildcardMatches(namePattern, dosName)) Matches.push_back(dosName);
    });
  }
  std::sort(Matches.begin(), Matches.end());
  Matches.erase(std::unique(Matches.begin(), Matches.end()), Matches.end());
  return FindNext();
}

std::string DriveC::FindNext() {
  if (NextMatch >= Matches.size()) return "";
  return Matches[NextMatch++];
}

int DriveC::OpenRecordFile(std::string_view dosPath) {
  const auto parts = Components(dosPath);
  if (!parts || parts->empty() || !IsValidDosName(parts->back()))
    throw RuntimeError{error_code::kFileNotFound};
  std::optional<fs::path> host = HostPath(dosPath);
  if (!host) {
    const std::vector<std::string> dirParts(parts->begin(), parts->end() - 1);
    const auto dir = Resolve(RootDirectory, dirParts, Kind::Directory);
    std::error_code error;
    if (!dir || !fs::is_directory(*dir, error)) throw RuntimeError{error_code::kPathNotFound};
    // Opening a name that is not there makes it, empty, as DOS does for random access.
    host = *dir / parts->back();
    const int made = ::open(host->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (made < 0 && errno != EEXIST) RaiseFromErrno(errno);
    if (made >= 0) ::close(made);
  }
  // Without O_NONBLOCK a FIFO put in the file's place would hold the open until a writer
  // came; anything but a regular file is refused before it is read.
  const int fd = ::open(host->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) RaiseFromErrno(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    throw RuntimeError{error_code::kPermissionDenied};
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  int handle = 1;
  while (OpenFiles.count(handle)) ++handle;
  OpenFiles[handle] = fd;
  return handle;
}

std::int64_t DriveC::FileLength(int handle) {
  const auto it = OpenFiles.find(handle);
  if (it == OpenFiles.end()) throw RuntimeError{52};  // bad file number
  // Under the lock, as the records are read: an append that is part way through would
  // otherwise show as bytes after the last whole record.
  const SharedReadLock locked(it->second);
  struct stat info {};
  if (::fstat(it->second, &info) != 0) RaiseFromErrno(errno);
  return info.st_size;
}

std::string DriveC::ReadRecord(int handle, std::int32_t recordNumber, int recordLength) {
  const auto it = OpenFiles.find(handle);
  if (it == OpenFiles.end()) throw RuntimeError{52};
  std::string bytes(static_cast<std::size_t>(recordLength), '\0');
  const off_t offset = static_cast<off_t>(recordNumber - 1) * recordLength;
  const SharedReadLock locked(it->second);
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::pread(it->second, bytes.data() + got, bytes.size() - got,
                              offset + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseFromErrno(errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

void DriveC::Close(int handle) {
  const auto it = OpenFiles.find(handle);
  if (it == OpenFiles.end()) return;
  ::close(it->second);
  OpenFiles.erase(it);
}

void DriveC::CloseAll() {
  for (const auto& [handle, fd] : OpenFiles) ::close(fd);
  OpenFiles.clear();
}

void DriveC::Delete(std::string_view dosPath) {
  const auto host = HostPath(dosPath);
  if (!host) throw RuntimeError{error_code::kFileNotFound};
  std::error_code error;
  if (!fs::is_regular_file(*host, error)) throw RuntimeError{error_code::kFileNotFound};
  if (::unlink(host->c_str()) != 0) RaiseFromErrno(errno);
}

}  // namespace kx::inline platform
