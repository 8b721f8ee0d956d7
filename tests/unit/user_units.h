#pragma once
// The shipped systemd user units as systemd-analyze verifies them. systemd checks that the
// command a unit names can be run, so the copies verified name the built tool; the rest of
// each unit is verified as shipped, with the manual page its Documentation= names.

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "unit/tool_process.h"

namespace kx::testing {

// Copies the units (file names in data/systemd) and the tool's manual page (section 1) into
// dir and verifies the names given (an instance of a template among them).
inline ToolRun VerifyUserUnits(const std::filesystem::path& sources,
                               const std::filesystem::path& dir, const std::string& tool,
                               const std::vector<std::string>& units,
                               const std::vector<std::string>& verify) {
  namespace fs = std::filesystem;
  const fs::path runtime = dir / "runtime";
  fs::create_directories(dir / "man" / "man1");
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  fs::copy_file(sources / "man" / (tool + ".1"), dir / "man" / "man1" / (tool + ".1"),
                fs::copy_options::overwrite_existing);
  for (const std::string& unit : units)
    std::ofstream(dir / unit) << std::regex_replace(ReadAll(sources / "data" / "systemd" / unit),
                                                    std::regex("\nExecStart=" + tool + " "),
                                                    "\nExecStart=" + ToolPath(tool).string() + " ");
  std::vector<std::string> argv{"systemd-analyze", "--user", "verify"};
  for (const std::string& unit : verify) argv.push_back((dir / unit).string());
  return RunProgram(argv, "",
                    {{"XDG_RUNTIME_DIR", runtime.string()}, {"MANPATH", (dir / "man").string()}});
}

}  // namespace kx::testing
