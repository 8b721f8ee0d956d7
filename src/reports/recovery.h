#pragma once
// Recovery from run-time failures. A failing step throws RuntimeError; the active handler
// shows the device-error box, then runs the step again (stay) or gives up (exit): a report
// is abandoned, outside a report the program ends. What a report holds is released by its
// destructors on every path.

#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/runtime_error.h"
#include "toolkit/key.h"

namespace kx::inline reports {

enum class ErrorOutcome { Stay, Exit };

ErrorOutcome DeviceErrorBox(std::int16_t code);
// The first line of the box for a code: its own text, or the unknown-error text.
std::string_view DeviceErrorText(std::int16_t code);
// The box stacks on a handle of its own, so a window open beneath it stays known.
inline constexpr int kErrorBoxHandle = 10;
// One look at "< OK >" and "< CANCEL >" on row 14: Enter, Up or no key.
Key PollOkCancelMouse();

// Thrown when the user gives up inside a report; RunReport catches it.
struct ReportAbandoned {};

namespace recovery_detail {
// Gives up after "exit": abandons the running report, or ends the program with status 1
// and the failure's text as its last line.
[[noreturn]] void GiveUp(std::int16_t code);
// The same for the code the box showed last.
[[noreturn]] void GiveUp();
// True while a report's main operation runs.
bool InReport();
// Remembered by the box for GiveUp().
void NoteShownCode(std::int16_t code);
struct ReportScope {
  ReportScope();
  ~ReportScope();
  ReportScope(const ReportScope&) = delete;
  ReportScope& operator=(const ReportScope&) = delete;
};
}  // namespace recovery_detail

// Runs one step; a failure inside it goes to the active handler, and "stay" runs it again.
template <class Step>
decltype(auto) RunStep(Step&& step) {
  for (;;) {
    try {
      return std::forward<Step>(step)();
    } catch (const RuntimeError& failure) {
      if (DeviceErrorBox(failure.Code) == ErrorOutcome::Exit) recovery_detail::GiveUp(failure.Code);
    }
  }
}

// RunStep as the step runner a reader's visit takes: each record is one step.
struct RecordStep {
  template <class Step>
  decltype(auto) operator()(Step&& step) const {
    return RunStep(std::forward<Step>(step));
  }
};

// Runs a report's main operation under the report handler; false when the user gave up.
template <class Body>
bool RunReport(Body&& body) {
  recovery_detail::ReportScope scope;
  try {
    std::forward<Body>(body)();
    return true;
  } catch (const ReportAbandoned&) {
    return false;
  }
}

}  // namespace kx::inline reports
