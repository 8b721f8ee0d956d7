#pragma once
// LPT1 on the host: KRONALYX_LPT1 names a file or character device (opened for appending) or
// "|command" (the byte stream piped to it); unset, LPT1.PRN in the drive C directory. The
// channel opens with the first bytes printed and stays open until the program ends. Host
// failures become the DOS codes: not ready 24, write fault 25, out of paper 27, disk full 61,
// anything else 57.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kx::platform {

class Lpt1Printer {
 public:
  // setting: the value of KRONALYX_LPT1 ("" when unset); driveRoot: the host directory of C:.
  Lpt1Printer(std::string setting, std::filesystem::path driveRoot);
  ~Lpt1Printer();
  Lpt1Printer(const Lpt1Printer&) = delete;
  Lpt1Printer& operator=(const Lpt1Printer&) = delete;

  // Sends the bytes whole or throws RuntimeError with the code of the failure.
  void Write(std::string_view bytes);

 private:
  struct Channel;
  std::string Setting;
  std::filesystem::path DriveRoot;
  std::unique_ptr<Channel> Open;
};

}  // namespace kx::platform
