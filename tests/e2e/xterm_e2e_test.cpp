// The program in a real xterm with its default settings, on a virtual X display, driven by
// synthetic key presses: with xterm's defaults Alt+F arrives as the text "æ" unless the
// program turns "meta sends escape" on, and that setting must be as it was afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kx::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Polls until the condition holds or the deadline passes.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds deadline = 20s) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

pid_t Spawn(const std::vector<std::string>& arguments, int keepFd = -1) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (keepFd >= 0) ::dup2(keepFd, 3);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  return child;
}

void Stop(pid_t child) {
  if (child <= 0) return;
  ::kill(child, SIGTERM);
  int status = 0;
  if (!WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 5s)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
}

// An X server of its own, on the first free display.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int ends[2];
    if (::pipe(ends) != 0) return;
    Server = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                   ends[1]);
    ::close(ends[1]);
    std::string number;
    char c;
    while (::read(ends[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ends[0]);
    if (!number.empty()) Name = ":" + number;
  }
  ~VirtualDisplay() { Stop(Server); }
  std::string Name;

 private:
  pid_t Server = -1;
};

// The state of a process, and what it sleeps in (from /proc).
std::string ProcField(int pid, const char* field) {
  return ReadFile("/proc/" + std::to_string(pid) + "/" + field);
}

int ChildOf(int parent) {
  const std::string children =
      ReadFile("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  return children.empty() ? 0 : std::atoi(children.c_str());
}

class XtermE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Display.Name.empty()) << "Xvfb did not start";
    Folder = fs::temp_directory_path() / ("kronalyx-xterm-" + std::to_string(::getpid()));
    fs::create_directories(Folder / "drive");
  }
  void TearDown() override {
    Stop(Terminal);
    std::error_code ignored;
    fs::remove_all(Folder, ignored);
  }

  // xterm runs sh, which runs the program, notes how it ended, then reads two raw bytes.
  void StartXterm(std::vector<std::string> resources) {
    const fs::path script = Folder / "run.sh";
    const std::string f = Folder.string();
    std::ofstream(script) << "#!/bin/sh\n"
                          << "echo $$ > " << f << "/shell.pid\n"
                          << "KRONALYX_DRIVE_C=" << f << "/drive " << KRONALYX_BINARY << "\n"
                          << "echo $? > " << f << "/status\n"
                          << "stty raw -echo\n"
                          << "dd bs=1 count=2 2>/dev/null | od -An -tx1 > " << f << "/after\n"
                          << "sleep 60\n";
    fs::permissions(script, fs::perms::owner_all);
    std::vector<std::string> command = {
        "env",  "DISPLAY=" + Display.Name, "LANG=C.UTF-8", "xterm", "-title", Title, "-geometry",
        "80x25"};
    for (const std::string& r : resources) {
      command.push_back("-xrm");
      command.push_back(r);
    }
    command.insert(command.end(), {"-e", script.string()});
    Terminal = Spawn(command);
    // The program is ready for keys once it sleeps in its poll for input.
    int program = 0;
    ASSERT_TRUE(WaitUntil([&] {
      const std::string shell = ReadFile(Folder / "shell.pid");
      program = shell.empty() ? 0 : ChildOf(std::atoi(shell.c_str()));
      return program > 0 && ProcField(program, "wchan").find("poll") != std::string::npos;
    })) << "the program never came to rest";
    ASSERT_EQ(Xdotool("search --sync --name " + Title + " windowfocus --sync"), 0);
  }

  int Xdotool(const std::string& arguments) {
    const std::string command = "DISPLAY=" + Display.Name + " xdotool " + arguments;
    return std::system(command.c_str());
  }

  std::optional<std::string> WaitForFile(const char* name) {
    const fs::path path = Folder / name;
    if (!WaitUntil([&] { return !ReadFile(path).empty(); })) return std::nullopt;
    WaitUntil([&] { return ReadFile(path).back() == '\n'; }, 2s);
    return ReadFile(path);
  }

  VirtualDisplay Display;
  fs::path Folder;
  std::string Title = "kronalyx-e2e-" + std::to_string(::getpid());
  pid_t Terminal = -1;
};

struct MetaCase {
  const char* Name;
  std::vector<std::string> Resources;
  std::string AltFAfterwards;  // what xterm sends for Alt+F once the program has ended
};

TEST_F(XtermE2eTest, AltFOpensTheFileMenuAndMetaSendsEscapeIsPutBackAsItWas) {
  const MetaCase cases[] = {
      {"xterm's defaults", {}, " c3 a6\n"},
      {"meta sends escape set by the user", {"XTerm*metaSendsEscape: true"}, " 1b 66\n"},
  };
  for (const MetaCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Stop(Terminal);
    fs::remove(Folder / "shell.pid");
    fs::remove(Folder / "status");
    fs::remove(Folder / "after");
    StartXterm(c.Resources);
    // Alt+F opens the File menu, and x chooses its Exit: the program ends with status 0.
    ASSERT_EQ(Xdotool("key alt+f"), 0);
    ASSERT_EQ(Xdotool("key x"), 0);
    EXPECT_EQ(WaitForFile("status"), std::string("0\n")) << "Alt+F did not open the File menu";
    ASSERT_EQ(Xdotool("key alt+f"), 0);
    EXPECT_EQ(WaitForFile("after"), c.AltFAfterwards);
  }
}

// Alt+H opens the Help menu; Right wraps from it to File, whose Exit x chooses. Without the
// menu open, neither key does anything on the main screen and the program keeps running.
TEST_F(XtermE2eTest, AltHOpensTheHelpMenuInXtermsDefaults) {
  StartXterm({});
  ASSERT_EQ(Xdotool("key alt+h"), 0);
  ASSERT_EQ(Xdotool("key Right"), 0);
  ASSERT_EQ(Xdotool("key x"), 0);
  EXPECT_EQ(WaitForFile("status"), std::string("0\n")) << "Alt+H did not open the Help menu";
}

}  // namespace
}  // namespace kx::e2e
