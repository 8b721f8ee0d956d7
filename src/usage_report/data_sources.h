#pragma once
// The programs a report covers: the data files of one or more drives C, as the program lists
// them. Files of the same name on several drives (collected from several machines) are one
// program.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drive_c.h"

namespace kx::usage_report {

struct ProgramFile {
  platform::DriveC* Drive = nullptr;
  std::string Name;         // the DOS name, upper case
  bool WithArchive = true;  // its archived records count too
};

struct ProgramData {
  std::string Name;
  std::vector<ProgramFile> Files;  // in the order of the drives
};

// A drive, or its data directory, that is there but cannot be read: what() names it and why.
class UnreadableDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The drives of the directories given (--drive), or the default drive when none are, each
// once however it is named: two names of one directory (the same device and inode), or two
// drives whose data directories are one, are one drive. A directory given that is not one,
// or a KRONALYX_DRIVE_C that is not one, throws UsageError; a default drive that is not there
// yet is an empty one.
std::vector<platform::DriveC> OpenDrives(const std::vector<std::string>& directories);

// Throws UnreadableDataError for a drive whose directory, or data directory, cannot be listed:
// a report of it would count nothing and seem to say so.
void CheckDataDirectories(const std::vector<platform::DriveC>& drives);

// Every data file of the drives (at most 32,767 a drive, as the program lists them), one
// program per name, sorted by name.
std::vector<ProgramData> ListPrograms(std::vector<platform::DriveC>& drives);

// The data file a name on the command line means: EDITOR and editor.kxd are EDITOR.KXD.
std::string DataFileName(std::string_view argument);

// The programs the names mean, every program when there are none. An unknown name throws
// UsageError naming it and the drives.
std::vector<ProgramData> SelectPrograms(std::vector<ProgramData> programs,
                                        const std::vector<std::string>& names,
                                        const std::vector<platform::DriveC>& drives);

}  // namespace kx::usage_report
