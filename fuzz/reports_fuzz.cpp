// The reader and the three reports over arbitrary file bytes and periods: whatever a data
// file holds, no report may crash, hang or end the program.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dates/date_arith.h"
#include "dialogs/session.h"
#include "fuzz_drive.h"
#include "platform/runtime_error.h"
#include "platform/scripted/scripted_machine.h"
#include "reports/detailed_viewer.h"
#include "reports/printed_report.h"
#include "reports/simple_total.h"
#include "usage/record_reader.h"

namespace {

// A day of the period, picked by two bytes.
std::string PeriodDate(const std::uint8_t* bytes) {
  return kx::Julian2Date(kx::fuzz::DayOf(bytes));
}

// Runs one report on a machine of its own, so keys one report left are not fed to the next.
template <class Report>
void RunQuietly(const kx::AppState& app, Report report) {
  kx::platform::ScriptedMachine machine(kx::fuzz::Drive());
  kx::dialogs::Session session(machine);
  session.App = app;
  // Keys for whatever comes up: paging, then Escape for a device-error box, Enter to leave.
  machine.Keys({std::string{'\0', 'Q'}, std::string{'\0', 'P'}, std::string{'\0', 'H'}, "\x1b",
                "\x1b", "\r"});
  try {
    report(session);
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
  kx::AppState app;
  app.SelectedFile = "FUZZ.KXD";
  app.StartDate = PeriodDate(data);
  app.EndDate = PeriodDate(data + 2);
  kx::fuzz::WriteDataFile(data, size, 4);
  const auto report = kx::ChosenReport(app);
  RunQuietly(app, [&](kx::dialogs::Session& s) { kx::ShowSimpleTotal(s, report); });
  RunQuietly(app, [&](kx::dialogs::Session& s) { kx::ShowDetailedReport(s, report); });
  RunQuietly(app, [&](kx::dialogs::Session& s) { kx::PrintReport(s, report); });
  return 0;
}
