#pragma once
// Which watched commands the PATH cannot start. A watch sees a process by the name it goes
// by, so a command missing from the PATH may still be seen (started by its full path, or
// renamed by its program); but a name that nothing on the PATH has is most often a list
// entry that will never match (firefox where the program is firefox-esr), and the user is
// told so once.

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kx::inline recorder {

// The commands, in order, for which no directory of path (a PATH value: directories separated
// by colons, an empty one meaning the current directory) holds an executable file of that name.
std::vector<std::string> CommandsNotOnPath(const std::set<std::string>& commands,
                                           std::string_view path);

// What the watcher says of them: "" when there are none.
std::string NotOnPathMessage(const std::vector<std::string>& commands);

}  // namespace kx::inline recorder
