#include "usage_report/data_sources.h"

#include <algorithm>
#include <map>

#include "usage/catalogue.h"
#include "usage_report/usage_error.h"

namespace kx::usage_report {

std::vector<ProgramData> ListPrograms(std::vector<platform::DriveC>& drives) {
  std::map<std::string, ProgramData> byName;
  for (platform::DriveC& drive : drives) {
    for (const std::string& name : ListDataFiles(drive)) {
      ProgramData& program = byName[name];
      program.Name = name;
      program.Files.push_back({&drive, name});
    }
  }
  std::vector<ProgramData> programs;
  for (auto& [name, program] : byName) programs.push_back(std::move(program));
  return programs;
}

std::string DataFileName(std::string_view argument) {
  std::string name(argument);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  });
  if (name.find('.') == std::string::npos) name += ".KXD";
  return name;
}

std::vector<ProgramData> SelectPrograms(std::vector<ProgramData> programs,
                                        const std::vector<std::string>& names,
                                        const std::vector<platform::DriveC>& drives) {
  if (names.empty()) return programs;
  std::vector<ProgramData> chosen;
  for (const std::string& argument : names) {
    const std::string name = DataFileName(argument);
    const auto it = std::find_if(programs.begin(), programs.end(),
                                 [&](const ProgramData& p) { return p.Name == name; });
    if (it == programs.end()) {
      std::string where;
      for (const platform::DriveC& drive : drives)
        where += (where.empty() ? "" : ", ") + (drive.Root() / "KRONALYX").string();
      throw UsageError("no data file " + name + " (for \"" + argument + "\") in " + where);
    }
    if (std::none_of(chosen.begin(), chosen.end(),
                     [&](const ProgramData& p) { return p.Name == name; }))
      chosen.push_back(*it);
  }
  return chosen;
}

}  // namespace kx::usage_report
