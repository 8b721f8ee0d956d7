/*
 * Turns text into a DOS name in two ways: a program's path is trimmed until it fits, while a name
 * the user chose is refused if a character or its length does not.
 */
#include "recorder/dos_name.h"

#include <algorithm>
#include <cctype>

#include "platform/drive_c.h"

namespace kx::inline recorder {

namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool IsDosCharacter(char c) { return c != '.' && platform::IsValidDosName(std::string(1, c)); }

}  // namespace

std::optional<std::string> DosNameForProgram(std::string_view program) {
  // Without a slash, npos + 1 wraps to 0 and the whole text is kept.
  std::string_view base = program.substr(program.find_last_of('/') + 1);
  base.remove_prefix(std::min(base.find_first_not_of('.'), base.size()));  // hidden files
  base = base.substr(0, base.find('.'));
  std::string name;
  for (char c : base)
    if (name.size() < 8 && IsDosCharacter(c)) name += Upper(c);
  if (name.empty()) return std::nullopt;
  return name;
}

std::optional<std::string> DosNameAsGiven(std::string_view name) {
  std::string upper;
  for (char c : name) upper += Upper(c);
  // A bare ".KXD" is not stripped, and its dot then gets it refused.
  if (upper.size() > 4 && upper.ends_with(".KXD")) upper.resize(upper.size() - 4);
  if (upper.empty() || upper.size() > 8) return std::nullopt;
  for (char c : upper)
    if (!IsDosCharacter(c)) return std::nullopt;
  return upper;
}

}  // namespace kx::inline recorder
