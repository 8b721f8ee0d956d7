#pragma once
// Where the recorder files a program's uses: NAME.KXD in the data directory KRONALYX of drive
// C, both found as the program finds them (without regard to case) or made when missing.

#include <filesystem>
#include <string>

namespace kx::inline recorder {

// The host path of the data directory on the drive whose host directory is driveRoot, made
// when there is none. Throws std::runtime_error with a message for the user.
std::filesystem::path DataDirectoryPath(const std::filesystem::path& driveRoot);

// The host path of NAME.KXD (name as DosNameForProgram or DosNameAsGiven gives it) in that
// data directory, which is made when missing; the file itself is left to be made by the first
// append. Throws std::runtime_error with a message for the user.
std::filesystem::path UsageFilePath(const std::filesystem::path& driveRoot,
                                    const std::string& name);

}  // namespace kx::inline recorder
