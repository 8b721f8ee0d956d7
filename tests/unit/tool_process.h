#pragma once
// Runs the project's command-line tools, and other real programs, as child processes.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kx::testing {

// A tool built beside the test binary (the tools land in the build directory's top).
inline std::filesystem::path ToolPath(const std::string& name) {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / name;
}

struct ChildFiles {
  std::filesystem::path In, Out, Err;  // empty In: /dev/null
};

// Starts argv[0] (searched in PATH) with the extra environment; its output goes to files.
inline pid_t Spawn(const std::vector<std::string>& argv,
                   const std::map<std::string, std::string>& env, const ChildFiles& files) {
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  // A test run started in the background has SIGINT ignored; the programs must not inherit it.
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const auto& [key, value] : env) ::setenv(key.c_str(), value.c_str(), 1);
  const int in = ::open(files.In.empty() ? "/dev/null" : files.In.c_str(), O_RDONLY);
  const int out = ::open(files.Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = ::open(files.Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0) ::_exit(120);
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(err, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(121);
}

// The wait status once the child ends, or -1 when it outlives the (generous) deadline, in
// which case it is killed.
inline int WaitFor(pid_t pid, std::chrono::seconds deadline = std::chrono::seconds(60)) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status;
}

inline std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ToolRun {
  int Status = 0;  // the wait status
  std::string Out, Err;
};

// Runs a program to its end with the given standard input.
inline ToolRun RunProgram(const std::vector<std::string>& argv, const std::string& input,
                          const std::map<std::string, std::string>& env = {}) {
  const auto dir =
      std::filesystem::temp_directory_path() /
      ("kronalyx-run-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
  std::filesystem::create_directories(dir);
  ChildFiles files{dir / "in", dir / "out", dir / "err"};
  std::ofstream(files.In, std::ios::binary) << input;
  ToolRun run;
  run.Status = WaitFor(Spawn(argv, env, files));
  run.Out = ReadAll(files.Out);
  run.Err = ReadAll(files.Err);
  std::filesystem::remove_all(dir);
  return run;
}

inline int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace kx::testing
