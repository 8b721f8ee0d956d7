#pragma once
// The programs a watch records, as the user lists them: COMMAND, or NAME=COMMAND to choose the
// data file NAME.KXD. COMMAND is the base name a process goes by (what it runs or was started
// as); NAME a DOS name. A list from the command line separates entries with commas; a watch
// list file holds one a line, with blank lines and lines starting with # skipped.

#include <istream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kx::inline recorder {

// One data file and the commands whose processes make its uses: while any of them runs, the
// program is in use.
struct WatchedProgram {
  std::string DosName;
  std::set<std::string> Commands;
  friend bool operator==(const WatchedProgram&, const WatchedProgram&) = default;
};

// Every command of the programs.
std::set<std::string> CommandsOf(const std::vector<WatchedProgram>& programs);

// An entry or a list that cannot be watched; what() says why.
class WatchListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class WatchList {
 public:
  // Adds one entry, or throws WatchListError.
  void Add(std::string_view entry);
  // Adds each entry of a comma-separated list.
  void AddCommaList(std::string_view list);
  // Adds each entry of a watch list file's text; errors name source and the line.
  void AddLines(std::istream& in, const std::string& source);

  // The programs by data file, checked: two commands whose derived names meet in one file,
  // and a command filed under two names, throw WatchListError (each would count a use twice,
  // or mix two programs). Commands given the same NAME explicitly share that file as one
  // program.
  std::vector<WatchedProgram> Programs() const;

 private:
  struct Entry {
    std::string DosName, Command;
    bool NameGiven = false;
  };
  std::vector<Entry> Entries;
};

}  // namespace kx::inline recorder
