#pragma once
// What the data file harnesses share: a drive C of their own, the one data file they write
// their input to, and days picked by two of its bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "dates/date_arith.h"

namespace kx::fuzz {

// The drive's root: a temporary directory of this process, with its KRONALYX folder.
inline const std::filesystem::path& Drive() {
  static const std::filesystem::path root = [] {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kronalyx-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "KRONALYX");
    return dir;
  }();
  return root;
}

// Writes the input after its first header bytes to the drive's FUZZ.KXD.
inline void WriteDataFile(const std::uint8_t* data, std::size_t size, std::size_t header) {
  std::ofstream out(Drive() / "KRONALYX" / "FUZZ.KXD", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data + header),
            static_cast<std::streamsize>(size - header));
}

// Two bytes, little-endian: 0 to 65535.
inline int TwoBytes(const std::uint8_t* bytes) { return bytes[0] | bytes[1] << 8; }

// A day from 01-01-1583 to about 2120, three days a step, picked by two bytes.
inline DayNumber DayOf(const std::uint8_t* bytes) { return 2299239 + TwoBytes(bytes) * 3; }

}  // namespace kx::fuzz
