#pragma once
// The DOS names under which a program's uses are filed: NAME of NAME.KXD, 1 to 8 characters
// that DOS allows in a file name, in upper case.

#include <optional>
#include <string>
#include <string_view>

namespace kx::inline recorder {

// What a DOS name may be, as the user is told it.
inline constexpr std::string_view kDosNameRule = "1 to 8 letters, digits or !#$%&'()-@^_`{}~";

// The name a program gives, from its path or file name: the base name up to its first dot, in
// upper case, without the characters DOS does not allow, cut to 8. nullopt when nothing is left.
std::optional<std::string> DosNameForProgram(std::string_view program);

// A name the user chose, in upper case, when it is valid as it stands; ".KXD" may end it.
std::optional<std::string> DosNameAsGiven(std::string_view name);

}  // namespace kx::inline recorder
