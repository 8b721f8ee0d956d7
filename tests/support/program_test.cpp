#include "support/program_test.h"

#include <fstream>
#include <random>

#include "dialogs/app_state.h"
#include "platform/pc.h"
#include "platform/runtime_error.h"
#include "toolkit/menu.h"
#include "toolkit/mouse.h"
#include "toolkit/window.h"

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

ProgramTest::ProgramTest() : DriveRoot(MakeTemporaryDrive()), Machine(DriveRoot) {
  UsePc(Machine);
  App() = AppState{};
  Mouse() = MouseState{};
  ResetMenuBarState();
  ResetWindowState();
}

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
    HasEnded = true;
    EndStatus = end.Status;
    EndLine = end.LastLine;
    Machine.FinalScreen = Machine.Screen;
  } catch (const platform::ScriptExhausted& exhausted) {
    EXPECT_FALSE(exhausted.Stalled) << "the program stopped looking at the input the script feeds";
  }
  return false;
}

std::filesystem::path ProgramTest::DataDirectory() {
  const auto dir = DriveRoot / "KRONALYX";
  std::filesystem::create_directories(dir);
  return dir;
}

void ProgramTest::AddDataFile(const std::string& name, const std::vector<UsageRecord>& records) {
  std::string bytes;
  for (const UsageRecord& r : records) {
    const UsageRecordBytes b = EncodeUsageRecord(r);
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  AddRawDataFile(name, bytes);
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
