#pragma once
// --output: a report written whole to a file, so that a reader of the file (node_exporter's
// textfile collector, every few minutes) never sees half of one.

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace kx::usage_report {

// Writes text to a temporary file beside path, flushes it to the disk and renames it over
// path; on failure nothing is left behind and path is as it was. The file's mode is 0666
// less the umask, as a file made by a shell redirection. Throws std::runtime_error with
// the reason.
void ReplaceFile(const std::filesystem::path& path, std::string_view text);

// The same, for a report written as it is made: into the temporary file, which Commit puts
// in place. Gone without a Commit, it leaves nothing behind. Both throw std::runtime_error.
class FileReplacement {
 public:
  explicit FileReplacement(const std::filesystem::path& path);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  ~FileReplacement();

  std::ostream& Stream() { return Out; }
  void Commit();

 private:
  std::filesystem::path Path;
  std::string Temporary;
  std::ofstream Out;
  bool Done = false;
};

}  // namespace kx::usage_report
