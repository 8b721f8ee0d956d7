#pragma once
// The user's home directory, as programs started without a login shell must find it.

#include <filesystem>
#include <optional>

namespace kx::inline platform {

// HOME when it is an absolute path, else the home the password database gives the user (an
// absolute one); nullopt when there is neither.
std::optional<std::filesystem::path> HomeDirectory();

}  // namespace kx::inline platform
