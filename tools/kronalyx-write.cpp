// kronalyx-write FILE: writes a usage data file from lines "MM-DD-YYYY HH:MM MM-DD-YYYY HH:MM"
// read on standard input. Nothing is written unless every line is good.

#include <cstring>
#include <iostream>
#include <string_view>
#include <system_error>

#include "usage/data_file_writer.h"

namespace {

constexpr std::string_view kUsage =
    "usage: kronalyx-write [--append] FILE < LINES\n"
    "Writes FILE as a usage data file, one use for each line of standard input:\n"
    "  MM-DD-YYYY HH:MM MM-DD-YYYY HH:MM   (start, then stop, local time)\n"
    "Blank lines and lines starting with # are skipped. FILE is replaced, unless --append\n"
    "is given, which adds the uses at its end.\n";

int Refuse(std::string_view message) {
  std::cerr << "kronalyx-write: " << message << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool append = false;
  const char* file = nullptr;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options && (arg == "--help" || arg == "-h")) {
      std::cout << kUsage;
      return 0;
    }
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--append") {
      append = true;
    } else if (options && arg.starts_with("-")) {
      return Refuse("unknown option " + std::string(arg));
    } else if (file) {
      return Refuse("only one FILE may be given");
    } else {
      file = argv[i];
    }
  }
  if (!file) return Refuse("no FILE given");
  try {
    const auto records = kx::ParseUsageLines(std::cin);
    kx::WriteDataFile(file, records, append);
  } catch (const kx::UsageLineError& bad) {
    std::cerr << "kronalyx-write: " << bad.what() << "; " << file << " was not changed\n";
    return 1;
  } catch (const std::system_error& failed) {
    std::cerr << "kronalyx-write: " << failed.what() << "\n";
    return 1;
  }
  return 0;
}
