/*
 * Finds the data directory and a program's usage file on the drive, preferring a path the drive
 * lookup returns and otherwise building one under the drive's host directory. Both public
 * functions go through the same helper, so either may create the directory or throw.
 */
#include "recorder/data_directory.h"

#include <stdexcept>
#include <system_error>

#include "platform/drive_c.h"
#include "usage/catalogue.h"

namespace kx::inline recorder {

namespace fs = std::filesystem;

namespace {

fs::path DataDirectoryOn(const platform::DriveC& drive, const fs::path& driveRoot) {
  std::error_code error;
  if (const auto found = drive.HostPath(kDataDirectory)) {
    if (!fs::is_directory(*found, error))
      throw std::runtime_error(found->string() + " is not a directory");
    return *found;
  }
  const fs::path directory = driveRoot / "KRONALYX";
  // A directory that appeared since the lookup is no error here, and missing parents are made as
  // well.
  fs::create_directories(directory, error);
  if (error)
    throw std::runtime_error("cannot make the data directory " + directory.string() + ": " +
                             error.message());
  return directory;
}

}  // namespace

fs::path DataDirectoryPath(const fs::path& driveRoot) {
  return DataDirectoryOn(platform::DriveC(driveRoot), driveRoot);
}

fs::path UsageFilePath(const fs::path& driveRoot, const std::string& name) {
  const platform::DriveC drive(driveRoot);
  // This comes before the file lookup, so even a name not found gets a path whose parent exists.
  const fs::path directory = DataDirectoryOn(drive, driveRoot);
  if (const auto found = drive.HostPath(std::string(kDataDirectory) + name + ".KXD")) return *found;
  return directory / (name + ".KXD");
}

}  // namespace kx::inline recorder
