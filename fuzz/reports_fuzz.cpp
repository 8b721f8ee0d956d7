// The reader and the three reports over arbitrary file bytes and periods: whatever a data
// file holds, no report may crash, hang or end the program.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dates/date_arith.h"
#include "dialogs/app_state.h"
#include "fuzz_drive.h"
#include "platform/pc.h"
#include "platform/runtime_error.h"
#include "platform/scripted/scripted_machine.h"
#include "reports/detailed_viewer.h"
#include "reports/printed_report.h"
#include "reports/simple_total.h"
#include "toolkit/mouse.h"
#include "toolkit/window.h"
#include "usage/record_reader.h"

namespace {

// A day of the period, picked by two bytes.
std::string PeriodDate(const std::uint8_t* bytes) {
  return kx::Julian2Date(kx::fuzz::DayOf(bytes));
}

// Runs one report on a machine of its own, so keys one report left are not fed to the next.
template <class Report>
void RunQuietly(Report report) {
  kx::platform::ScriptedMachine machine(kx::fuzz::Drive());
  kx::UsePc(machine);
  // Keys for whatever comes up: paging, then Escape for a device-error box, Enter to leave.
  machine.Keys({std::string{'\0', 'Q'}, std::string{'\0', 'P'}, std::string{'\0', 'H'}, "\x1b",
                "\x1b", "\r"});
  try {
    report();
  } catch (const kx::platform::ScriptExhausted& exhausted) {
    // Keys left that the report never looked for: it stopped taking input, a hang to a user.
    if (exhausted.Stalled) std::abort();
  } catch (const kx::ProgramEnd&) {
    std::abort();  // a report must never end the program
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  kx::App() = kx::AppState{};
  kx::Mouse() = kx::MouseState{};
  kx::ResetWindowState();
  kx::App().SelectedFile = "FUZZ.KXD";
  kx::App().StartDate = PeriodDate(data);
  kx::App().EndDate = PeriodDate(data + 2);
  kx::fuzz::WriteDataFile(data, size, 4);
  RunQuietly([] { kx::ShowSimpleTotal(kx::ChosenReport(kx::App())); });
  RunQuietly([] { kx::ShowDetailedReport(kx::ChosenReport(kx::App())); });
  RunQuietly([] { kx::PrintReport(kx::ChosenReport(kx::App())); });
  return 0;
}
