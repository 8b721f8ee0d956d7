#pragma once
// --output: a report written whole to a file, so that a reader of the file (node_exporter's
// textfile collector, every few minutes) never sees half of one.

#include <filesystem>
#include <string_view>

namespace kx::usage_report {

// Writes text to a temporary file beside path, flushes it to the disk and renames it over
// path; on failure nothing is left behind and path is as it was. The file's mode is 0666
// less the umask, as a file made by a shell redirection. Throws std::runtime_error with
// the reason.
void ReplaceFile(const std::filesystem::path& path, std::string_view text);

}  // namespace kx::usage_report
