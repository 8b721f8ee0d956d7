#pragma once
// An X server of a test's own (Xvfb), on the first free display it finds.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace kx::testing {

// An X server of the test's own, on the first free display. -noreset: without it the server
// starts over whenever its last client leaves, and the recorder, connecting for each reading,
// is often the only one, so the idle time would start again at every reading.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int ends[2];
    if (::pipe(ends) != 0) return;
    Server = ::fork();
    if (Server == 0) {
      ::dup2(ends[1], 3);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
      ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-noreset", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ends[1]);
    char c = 0;
    while (::read(ends[0], &c, 1) == 1 && c != '\n') Number += c;
    ::close(ends[0]);
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  ~VirtualDisplay() {
    if (Server <= 0) return;
    ::kill(Server, SIGTERM);
    ::waitpid(Server, nullptr, 0);
  }
  std::string Name() const { return Number.empty() ? "" : ":" + Number; }

 private:
  pid_t Server = -1;
  std::string Number;
};

}  // namespace kx::testing
