#pragma once
// LPT1 on the host: KRONALYX_LPT1 names a file or character device (opened for appending) or
// "|command" (the byte stream piped to it through /bin/sh -c); unset, LPT1.PRN in the drive C
// directory. Each printout is a job of its own: the printer opens with its first bytes and
// closes at its end, when a command gets the end of its input and is waited for. A failed
// write closes it too, and the next attempt opens it afresh, so a retry after the user fixed
// the printer reaches it; a fresh command is first given what the failed one had taken of
// the printout. Host failures become the DOS codes: not ready 24, write fault 25, out of
// paper 27, disk full 61, anything else 57.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printout_end.h"

namespace kx::inline platform {

class Lpt1Printer {
 public:
  // setting: the value of KRONALYX_LPT1 ("" when unset); driveRoot: the host directory of C:.
  Lpt1Printer(std::string setting, std::filesystem::path driveRoot);
  ~Lpt1Printer();
  Lpt1Printer(const Lpt1Printer&) = delete;
  Lpt1Printer& operator=(const Lpt1Printer&) = delete;

  // Sends the bytes whole or throws RuntimeError with the code of the failure. A reader that
  // went away is a write fault, never a signal.
  void Write(std::string_view bytes);
  // The printout is over. Completed, a file is closed and a command gets the end of its input
  // and is waited for: one that exits with a failure, or has not exited after ReadyTimeout, is
  // a failure, and a retry hands the whole printout to a fresh command. Given up, the printer
  // is closed as it stands and nothing fails.
  void EndJob(PrintoutEnd end);

  // Where the bytes go, for the user: the host path of the file or device, or "|command".
  std::string Destination() const;
  // The file that holds what the last command wrote on its standard error: LPT1.ERR in the
  // drive C directory, made afresh for each command.
  std::filesystem::path CommandErrors() const { return DriveRoot / "LPT1.ERR"; }

  // How long a printer may take no bytes before it counts as not ready.
  std::chrono::milliseconds ReadyTimeout{30000};
  // Called every few milliseconds while a write waits for the printer, and while the end of a
  // printout waits for its command to exit; may throw to end the wait (a signal that ends the
  // program must not wait for the printer). A command that has not had the whole printout
  // then has its process group ended before its input closes, so that no part of a job is
  // printed; one that has it all is left to finish.
  std::function<void()> WhileWaiting;
  // Readable when WhileWaiting has something to answer: the waits wake for them at once.
  std::vector<int> WakeFds;

  struct Channel;  // the open host end; defined with the implementation

 private:
  struct Target {
    bool IsCommand;
    std::string Text;  // the command line or the host path
  };
  Target Resolve() const;
  std::unique_ptr<Channel> OpenChannel() const;
  void Reopen();
  template <class Step>
  void Attempt(Step&& step);
  std::string Setting;
  std::filesystem::path DriveRoot;
  std::unique_ptr<Channel> Open;
  std::string Job;  // what a command has taken of the printout so far
};

// The DOS code of a failed write (errno value); on a printer device no space means no paper.
std::int16_t Lpt1WriteFailureCode(int error, bool printerDevice);

}  // namespace kx::inline platform
