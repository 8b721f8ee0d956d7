#pragma once
// Drive C: a host directory seen through DOS names. Names map onto it case-insensitively and
// are reported in upper case; only regular files with valid 8.3 names are seen; no DOS path
// reaches outside the directory. Failures throw RuntimeError with the DOS code.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::inline platform {

class DriveC {
 public:
  explicit DriveC(std::filesystem::path root);
  DriveC(DriveC&&) noexcept;
  DriveC& operator=(DriveC&&) noexcept;
  ~DriveC();

  // KRONALYX_DRIVE_C, else $XDG_DATA_HOME/kronalyx/C, else ~/.local/share/kronalyx/C (the
  // home from HOME or the password database); relative XDG_DATA_HOME and HOME are ignored.
  // Throws std::runtime_error when there is no home.
  static std::filesystem::path DefaultRoot();

  const std::filesystem::path& Root() const { return RootDirectory; }

  // Find first / find next over ordinary files for a pattern such as "C:\KRONALYX\*.KXD":
  // the bare name in upper case, or "" when nothing (more) matches.
  std::string FindFirst(std::string_view dosPattern);
  std::string FindNext();

  // Opens a file for reading by record number; a file that does not exist is created empty
  // first. Returns a handle from 1.
  int OpenRecordFile(std::string_view dosPath);
  std::int64_t FileLength(int handle);
  // The bytes of record n (from 1) of the given length; fewer at the end of the file.
  std::string ReadRecord(int handle, std::int32_t recordNumber, int recordLength);
  void Close(int handle);
  void CloseAll();
  void Delete(std::string_view dosPath);

  // The host file a DOS path names, when it names one inside the drive.
  std::optional<std::filesystem::path> HostPath(std::string_view dosPath) const;

 private:
  std::filesystem::path RootDirectory;
  std::vector<std::string> Matches;  // the answers of the current search, in order
  std::size_t NextMatch = 0;
  std::map<int, int> OpenFiles;  // DOS handle to host descriptor
};

// True when name is a valid DOS 8.3 file name (either case).
bool IsValidDosName(std::string_view name);

}  // namespace kx::inline platform
