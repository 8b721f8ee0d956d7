#pragma once
// The programs a report covers: the data files of one or more drives C, as the program lists
// them. Files of the same name on several drives (collected from several machines) are one
// program.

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
