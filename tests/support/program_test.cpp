/*
 * Runs program code against a queued script on a machine whose drive is a temporary directory, and
 * turns the way it stopped into a return value or a test failure. A test puts data files under
 * DriveRoot and steps on Machine, then calls Run, which catches the two exceptions that can cut
 * the body short. ExpectScriptUsedUp is the common check for leftovers: Run makes it when the
 * program ends, the forked child before it exits, and TearDown at the end of the test.
 */
#include "support/program_test.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "platform/runtime_error.h"
#include "support/record_bytes.h"

namespace kx::testing {

namespace {
std::filesystem::path MakeTemporaryDrive() {
  std::random_device random;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("kronalyx-test-" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(dir);
  return dir;
}
}  // namespace

// Machine is built from DriveRoot and Ui from Machine, so the members must stay declared in that
// order.
ProgramTest::ProgramTest() : DriveRoot(MakeTemporaryDrive()), Machine(DriveRoot), Ui(Machine) {}

ProgramTest::~ProgramTest() {
  std::error_code ignored;
  std::filesystem::remove_all(DriveRoot, ignored);
}

void ProgramTest::TearDown() { ExpectScriptUsedUp(Machine); }

bool ProgramTest::Run(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const ProgramEnd& end) {
    // Run does not reset these, so after a second Run in one test they may still describe the
    // first.
    HasEnded = true;
    EndStatus = end.Status;
    EndLine = end.LastLine;
    Machine.FinalScreen = Machine.Screen;
    // What is left would go to the next run in the same test, its checks against that screen.
    ExpectScriptUsedUp(Machine);
  } catch (const platform::ScriptExhausted& exhausted) {
    EXPECT_FALSE(exhausted.Stalled) << "the program stopped looking at the input the script feeds";
  }
  return false;
}

// Under root, body works on the child's copy of Machine. Its steps must be queued inside body:
// those queued before the call would stay unused in the parent and fail TearDown.
void ProgramTest::RunAsUnprivilegedUser(const std::function<void()>& body) {
  if (::geteuid() != 0) {
    body();
    return;
  }
  const passwd* nobody = ::getpwnam("nobody");
  const uid_t uid = nobody ? nobody->pw_uid : 65534;
  const gid_t gid = nobody ? nobody->pw_gid : 65534;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(DriveRoot))
    ASSERT_EQ(::lchown(entry.path().c_str(), uid, gid), 0) << entry.path();
  ASSERT_EQ(::chown(DriveRoot.c_str(), uid, gid), 0);
  // Output still buffered at the fork would be printed by both processes.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Groups go first, since giving up the root uid also gives up the right to change them.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
        ::setresuid(uid, uid, uid) != 0)
      ::_exit(2);
    body();
    ExpectScriptUsedUp(Machine);
    // _exit flushes no stdio and runs no destructors, so the drive is left for the parent to
    // remove.
    std::fflush(nullptr);
    ::_exit(HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  ASSERT_NE(WEXITSTATUS(status), 2) << "could not become the user nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed as the user nobody: see the failures above";
}

std::filesystem::path ProgramTest::DataDirectory() {
  const auto dir = DriveRoot / "KRONALYX";
  std::filesystem::create_directories(dir);
  return dir;
}

void ProgramTest::AddDataFile(const std::string& name, const std::vector<UsageRecord>& records) {
  AddRawDataFile(name, RecordBytes(records));
}

void ProgramTest::AddRawDataFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(DataDirectory() / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void ExpectScriptUsedUp(const platform::ScriptedMachine& machine) {
  if (machine.UnusedChecks() > 0)
    ADD_FAILURE() << machine.UnusedChecks()
                  << " Then(...) checks never ran: the program ended first";
  else if (machine.UnusedSteps() > 0)
    ADD_FAILURE() << machine.UnusedSteps()
                  << " steps left in the script that the program never took";
}

UsageRecord Use(const std::string& start, const std::string& stop) {
  // Fixed offsets: "03-20-1997 14:05" has its month at 0, day at 3, year at 6, hour at 11 and
  // minute at 14.
  auto fill = [](const std::string& text, std::int16_t& year, std::uint8_t& day,
                 std::uint8_t& month, std::uint8_t& minute, std::uint8_t& hour) {
    month = static_cast<std::uint8_t>(std::stoi(text.substr(0, 2)));
    day = static_cast<std::uint8_t>(std::stoi(text.substr(3, 2)));
    year = static_cast<std::int16_t>(std::stoi(text.substr(6, 4)));
    hour = static_cast<std::uint8_t>(std::stoi(text.substr(11, 2)));
    minute = static_cast<std::uint8_t>(std::stoi(text.substr(14, 2)));
  };
  UsageRecord r;
  fill(start, r.StartYear, r.StartDay, r.StartMonth, r.StartMinute, r.StartHour);
  fill(stop, r.StopYear, r.StopDay, r.StopMonth, r.StopMinute, r.StopHour);
  return r;
}

}  // namespace kx::testing
