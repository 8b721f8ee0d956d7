/*
 * Reads watch entries from comma lists and files into Entries, then groups them by data file. Add
 * checks an entry by itself and stores it only if it passes; both list readers go through it.
 * Conflicts between entries show only when all are known, so Programs looks for them at the end.
 */
#include "recorder/watch_list.h"

#include <map>

#include "recorder/dos_name.h"

namespace kx::inline recorder {

namespace {

std::string_view Trimmed(std::string_view text) {
  // The \r lets a list file with CRLF line ends be read.
  constexpr std::string_view kBlanks = " \t\r";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::set<std::string> CommandsOf(const std::vector<WatchedProgram>& programs) {
  std::set<std::string> commands;
  for (const WatchedProgram& program : programs)
    commands.insert(program.Commands.begin(), program.Commands.end());
  return commands;
}

void WatchList::Add(std::string_view entry) {
  entry = Trimmed(entry);
  // The first '=' divides, so "A=b=c" files the command "b=c" under A.
  const std::size_t equals = entry.find('=');
  const bool named = equals != std::string_view::npos;
  const std::string name(named ? Trimmed(entry.substr(0, equals)) : std::string_view{});
  const std::string command(named ? Trimmed(entry.substr(equals + 1)) : entry);
  if (command.empty()) throw WatchListError("\"" + std::string(entry) + "\" names no program");
  if (command.find('/') != std::string::npos)
    throw WatchListError("a program is watched by its name, not a path: " + command);
  const auto dosName = named ? DosNameAsGiven(name) : DosNameForProgram(command);
  if (!dosName && named)
    throw WatchListError("\"" + name + "\" is not a DOS name: " + std::string(kDosNameRule));
  if (!dosName)
    throw WatchListError("no DOS name can be made of \"" + command +
                         "\": give one as NAME=" + command);
  Entries.push_back({*dosName, command, named});
}

void WatchList::AddCommaList(std::string_view list) {
  std::size_t at = 0;
  while (at <= list.size()) {
    // At the last entry find gives npos; without the min, at would wrap to 0 and the loop would
    // never end. "vi,,ed" adds vi and ed, the empty middle being skipped.
    const std::size_t comma = std::min(list.find(',', at), list.size());
    if (!Trimmed(list.substr(at, comma - at)).empty()) Add(list.substr(at, comma - at));
    at = comma + 1;
  }
}

void WatchList::AddLines(std::istream& in, const std::string& source) {
  std::string line;
  // Skipped lines are counted too, so the number in an error matches the file.
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string_view entry = Trimmed(line);
    if (entry.empty() || entry.front() == '#') continue;
    try {
      Add(entry);
    } catch (const WatchListError& bad) {
      throw WatchListError(source + ":" + std::to_string(number) + ": " + bad.what());
    }
  }
}

std::vector<WatchedProgram> WatchList::Programs() const {
  std::map<std::string, std::string> fileOfCommand;
  // Points into Entries, which stays unchanged while this runs.
  std::map<std::string, const Entry*> firstOfFile;
  std::vector<WatchedProgram> programs;
  for (const Entry& e : Entries) {
    if (const auto seen = fileOfCommand.find(e.Command); seen != fileOfCommand.end()) {
      if (seen->second == e.DosName) continue;  // listed twice: one watch
      throw WatchListError(e.Command + " would be recorded twice, in " + seen->second +
                           ".KXD and in " + e.DosName + ".KXD");
    }
    fileOfCommand[e.Command] = e.DosName;
    const auto [first, isNew] = firstOfFile.try_emplace(e.DosName, &e);
    if (isNew) {
      programs.push_back({e.DosName, {e.Command}});
      continue;
    }
    // Sharing a file must be asked for on both sides: "ED=vi" and "ED=vim" become one program with
    // two commands. Comparing with the first entry is enough, as any later one got in only by
    // passing this same test.
    if (!e.NameGiven || !first->second->NameGiven)
      throw WatchListError(first->second->Command + " and " + e.Command + " would share " +
                           e.DosName + ".KXD: give each its own NAME=COMMAND, or the same " +
                           "NAME to both to count them as one program");
    for (WatchedProgram& p : programs)
      if (p.DosName == e.DosName) p.Commands.insert(e.Command);
  }
  return programs;
}

}  // namespace kx::inline recorder
