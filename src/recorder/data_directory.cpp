#include "recorder/data_directory.h"

#include <stdexcept>
#include <system_error>

#include "platform/drive_c.h"

namespace kx {

namespace fs = std::filesystem;

fs::path DataDirectoryPath(const fs::path& driveRoot) {
  const platform::DriveC drive(driveRoot);
  std::error_code error;
  if (const auto found = drive.HostPath("C:\\KRONALYX")) {
    if (!fs::is_directory(*found, error))
      throw std::runtime_error(found->string() + " is not a directory");
    return *found;
  }
  const fs::path directory = driveRoot / "KRONALYX";
  fs::create_directories(directory, error);
  if (error)
    throw std::runtime_error("cannot make the data directory " + directory.string() + ": " +
                             error.message());
  return directory;
}

fs::path UsageFilePath(const fs::path& driveRoot, const std::string& name) {
  const fs::path directory = DataDirectoryPath(driveRoot);
  if (const auto found = platform::DriveC(driveRoot).HostPath("C:\\KRONALYX\\" + name + ".KXD"))
    return *found;
  return directory / (name + ".KXD");
}

}  // namespace kx
