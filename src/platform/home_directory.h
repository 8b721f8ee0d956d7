#pragma once
// The user's home directory, as programs started without a login shell must find it.

#include <filesystem>
#include <optional>

namespace kx::platform {

// HOME when it is set and not empty, else the home the password database gives the user;
// nullopt when there is neither.
std::optional<std::filesystem::path> HomeDirectory();

}  // namespace kx::platform
