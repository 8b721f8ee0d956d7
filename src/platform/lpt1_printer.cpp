#include "platform/lpt1_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <thread>
#include <vector>

#include "platform/runtime_error.h"

extern char** environ;

namespace kx::inline platform {

namespace {

// Character devices that are printers: the parallel port driver and USB printers.
constexpr unsigned kParallelPrinterMajor = 6;
constexpr unsigned kUsbPrinterMajor = 180;
constexpr auto kChildExitWait = std::chrono::seconds(5);
// How long a command whose printout is abandoned has to exit after SIGTERM.
constexpr auto kAbandonGrace = std::chrono::milliseconds(40);

[[noreturn]] void Raise(std::int16_t code) { throw RuntimeError{code}; }

bool IsPrinterDevice(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  const unsigned major = ::major(info.st_rdev);
  return major == kParallelPrinterMajor || major == kUsbPrinterMajor;
}

// SIGPIPE held back while a printer is open, so that a reader that went away shows as EPIPE
// only: blocked once for the printout rather than around each of its lines.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&PipeSignal);
    sigaddset(&PipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &PipeSignal, &Previous);
    sigset_t pending;
    sigpending(&pending);
    WasPending = sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigpipeHeld() { pthread_sigmask(SIG_SETMASK, &Previous, nullptr); }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

  // Takes the SIGPIPE a write that failed with EPIPE raised, leaving one that was pending
  // before the printer opened to be answered when the mask is put back.
  void TakeOwn() const {
    if (WasPending) return;
    const timespec now{};
    sigtimedwait(&PipeSignal, nullptr, &now);
  }

 private:
  sigset_t PipeSignal, Previous;
  bool WasPending = false;
};

}  // namespace

std::int16_t Lpt1WriteFailureCode(int error, bool printerDevice) {
  switch (error) {
    case EPIPE:
    case EIO:
    case ENXIO:
    case ENODEV:
      return error_code::kDeviceFault;
    case ENOSPC:
      return printerDevice ? error_code::kOutOfPaper : error_code::kDiskFull;
    case EDQUOT:
      return error_code::kDiskFull;
    default:
      return error_code::kDeviceIoError;
  }
}

struct Lpt1Printer::Channel {
  int Fd = -1;
  pid_t Child = -1;
  bool Printer = false;
  bool RegularFile = false;
  bool InputEnded = false;  // a command has had all it will get
  mutable off_t Size = 0;   // a regular file's size as its writes left it
  SigpipeHeld PipeHeld;

  Channel() = default;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  ~Channel() {
    if (Child > 0 && !InputEnded) Abandon();
    if (Fd >= 0) ::close(Fd);
  }

  bool IsCommand() const { return Child > 0; }

  // The command's wait status once it has ended, or nothing while it still runs at the end
  // of the wait. whileWaiting, when given, is called between looks; any of wakeFds ends a pause.
  std::optional<int> WaitForExit(std::chrono::milliseconds limit,
                                 const std::function<void()>& whileWaiting = nullptr,
                                 const std::vector<int>& wakeFds = {}) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
      int status = 0;
      const pid_t ended = ::waitpid(Child, &status, WNOHANG);
      if (ended == Child || (ended < 0 && errno != EINTR)) {
        Child = -1;
        return ended < 0 ? std::optional<int>{} : status;
      }
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      if (whileWaiting) whileWaiting();
      Pause(pause, wakeFds);
      pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
  }

  static void Pause(std::chrono::milliseconds pause, const std::vector<int>& wakeFds) {
    if (wakeFds.empty()) return std::this_thread::sleep_for(pause);
    std::vector<pollfd> wake;
    for (int fd : wakeFds) wake.push_back({fd, POLLIN, 0});
    ::poll(wake.data(), wake.size(), static_cast<int>(pause.count()));
  }

  // The command gets the end of its input.
  void EndInput() {
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
    InputEnded = true;
  }

  // The command gets the end of its input and is waited for: 0 when it exited with success,
  // otherwise the code of the failure.
  std::int16_t Finish(std::chrono::milliseconds readyTimeout,
                      const std::function<void()>& whileWaiting, const std::vector<int>& wakeFds) {
    EndInput();
    const std::optional<int> status = WaitForExit(readyTimeout, whileWaiting, wakeFds);
    if (!status) {
      Stop();
      return error_code::kDeviceTimeout;
    }
    return WIFEXITED(*status) && WEXITSTATUS(*status) == 0 ? 0 : error_code::kDeviceFault;
  }

  // A command that failed keeps part of a printout that is sent again whole to the next one;
  // it must not print its part as well, so it is told to end before its input closes. It runs
  // in a process group of its own, so a pipeline goes with it.
  void Stop(const std::function<void()>& whileWaiting = nullptr,
            const std::vector<int>& wakeFds = {}) {
    if (Child > 0) ::kill(-Child, SIGTERM);
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
    if (Child <= 0) return;
    if (!WaitForExit(kChildExitWait, whileWaiting, wakeFds)) {
      ::kill(-Child, SIGKILL);
      ::waitpid(Child, nullptr, 0);
      Child = -1;
    }
  }

  // The program ends in the middle of a printout: the command's whole group is ended before
  // its input closes, or a spooler would take the end of the input for the end of the job.
  // A moment is left for a clean exit; no signal may cut this short.
  void Abandon() {
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    ::kill(-Child, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kAbandonGrace;
    const auto exited = [this] {
      siginfo_t info{};
      return ::waitid(P_PID, static_cast<id_t>(Child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
             info.si_pid != 0;
    };
    while (!exited() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Until the leader is reaped its id cannot name another group.
    ::kill(-Child, SIGKILL);
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
    WaitForExit(kAbandonGrace);
    Child = -1;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }

  void WriteAll(std::string_view bytes, std::chrono::milliseconds readyTimeout,
                const std::function<void()>& whileWaiting, const std::vector<int>& wakeFds) const {
    std::size_t done = 0;
    // Set when the printer first takes nothing, not for every line it takes at once.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    while (done < bytes.size()) {
      const ssize_t n = ::write(Fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EPIPE) PipeHeld.TakeOwn();
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        deadline.reset();
        continue;
      }
      const int error = n == 0 ? EIO : errno;
      if (error == EINTR) continue;
      if (error == EAGAIN && !deadline) deadline = std::chrono::steady_clock::now() + readyTimeout;
      if (error == EAGAIN && WaitUntilWritable(*deadline, wakeFds)) {
        if (whileWaiting) whileWaiting();
        continue;
      }
      if (error == EAGAIN) Raise(error_code::kDeviceTimeout);
      // A failed line is printed again whole, so a file must not keep a part of it.
      if (RegularFile && done > 0) TakeBack(Size, done);
      Raise(Lpt1WriteFailureCode(error, Printer));
    }
    Size += static_cast<off_t>(done);
  }

  bool WaitUntilWritable(std::chrono::steady_clock::time_point deadline,
                         const std::vector<int>& wakeFds) const {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    std::vector<pollfd> watch{{Fd, POLLOUT, 0}};
    for (int fd : wakeFds) watch.push_back({fd, POLLIN, 0});
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    ::poll(watch.data(), watch.size(),
           static_cast<int>(std::min<std::int64_t>(left.count() + 1, 50)));
    // Some drivers always poll ready; don't spin on them.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }

  // Only what this line added goes: a file another writer has appended to since is left as
  // it is.
  void TakeBack(off_t sizeBefore, std::size_t partial) const {
    struct stat now {};
    if (::fstat(Fd, &now) == 0 && now.st_size == sizeBefore + static_cast<off_t>(partial))
        [[maybe_unused]]
      const int ignored = ::ftruncate(Fd, sizeBefore);
  }
};

namespace {

std::unique_ptr<Lpt1Printer::Channel> OpenDevice(const std::filesystem::path& path) {
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    // A FIFO without a reader (ENXIO) or a path that cannot be opened: the printer is not there.
    Raise(errno == ENOSPC || errno == EDQUOT ? error_code::kDiskFull : error_code::kDeviceTimeout);
  }
  auto channel = std::make_unique<Lpt1Printer::Channel>();
  channel->Fd = fd;
  channel->Printer = IsPrinterDevice(fd);
  struct stat info {};
  channel->RegularFile = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  channel->Size = info.st_size;
  return channel;
}

// The user's own command, with the byte stream on its standard input; its output would
// scribble over the full-screen display, so it goes to /dev/null, and its error output to
// the errors file, where the user can read why it failed (lp: "No default destination").
std::unique_ptr<Lpt1Printer::Channel> OpenCommand(const std::string& command,
                                                  const std::filesystem::path& errors) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) Raise(error_code::kDeviceTimeout);
  int errorsFd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0644);
  if (errorsFd < 0) errorsFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (errorsFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, errorsFd, STDERR_FILENO);
  else
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGHUP);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  char shell[] = "/bin/sh", dashC[] = "-c";
  std::string text = command;
  char* arguments[] = {shell, dashC, text.data(), nullptr};
  pid_t child = -1;
  const int failed = ::posix_spawn(&child, shell, &actions, &attributes, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(ends[0]);
  if (errorsFd >= 0) ::close(errorsFd);
  if (failed != 0) {
    ::close(ends[1]);
    Raise(error_code::kDeviceTimeout);
  }
  ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
  auto channel = std::make_unique<Lpt1Printer::Channel>();
  channel->Fd = ends[1];
  channel->Child = child;
  return channel;
}

}  // namespace

Lpt1Printer::Lpt1Printer(std::string setting, std::filesystem::path driveRoot)
    : Setting(std::move(setting)), DriveRoot(std::move(driveRoot)) {}
Lpt1Printer::~Lpt1Printer() = default;

Lpt1Printer::Target Lpt1Printer::Resolve() const {
  if (Setting.empty()) return {false, (DriveRoot / "LPT1.PRN").string()};
  if (Setting.front() == '|') return {true, Setting.substr(1)};
  return {false, Setting};
}

std::string Lpt1Printer::Destination() const {
  const Target target = Resolve();
  return target.IsCommand ? "|" + target.Text : target.Text;
}

std::unique_ptr<Lpt1Printer::Channel> Lpt1Printer::OpenChannel() const {
  const Target target = Resolve();
  return target.IsCommand ? OpenCommand(target.Text, CommandErrors()) : OpenDevice(target.Text);
}

void Lpt1Printer::Write(std::string_view bytes) {
  Attempt([&] {
    Reopen();
    Open->WriteAll(bytes, ReadyTimeout, WhileWaiting, WakeFds);
  });
  if (Open->IsCommand()) Job.append(bytes);
}

void Lpt1Printer::EndJob(PrintoutEnd end) {
  // Given up, the printout ends with what the printer took; a command still running gets
  // the end of its input.
  if (end == PrintoutEnd::GivenUp || (Open && !Open->IsCommand())) {
    if (Open) {
      Open->EndInput();
      if (Open->IsCommand()) Open->WaitForExit(kChildExitWait, WhileWaiting, WakeFds);
    }
    Open.reset();
    Job.clear();
    return;
  }
  if (!Open && Job.empty()) return;
  Attempt([&] {
    Reopen();
    if (const std::int16_t code = Open->Finish(ReadyTimeout, WhileWaiting, WakeFds); code != 0)
      Raise(code);
  });
  Open.reset();
  Job.clear();
}

void Lpt1Printer::Reopen() {
  if (Open) return;
  Open = OpenChannel();
  // The command that failed took this printout's first part with it; the new one gets it
  // again, so that the job is whole.
  if (Open->IsCommand() && !Job.empty()) Open->WriteAll(Job, ReadyTimeout, WhileWaiting, WakeFds);
}

template <class Step>
void Lpt1Printer::Attempt(Step&& step) {
  try {
    std::forward<Step>(step)();
  } catch (const RuntimeError&) {
    // The next attempt opens the printer afresh, so a printer the user fixed is reached.
    if (Open) Open->Stop(WhileWaiting, WakeFds);
    Open.reset();
    throw;
  } catch (...) {
    Open.reset();  // the program ends: a command in the middle of a job is abandoned
    throw;
  }
}

}  // namespace kx::inline platform
