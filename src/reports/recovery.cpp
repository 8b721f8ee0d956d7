#include "reports/recovery.h"

#include <string>

#include "platform/pc.h"

namespace kx::inline reports {

namespace {
// The box's text without the blanks that pad it inside the box.
std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, last - first + 1));
}
}  // namespace

namespace recovery_detail {

bool InReport(const Session& session) { return session.ReportDepth > 0; }

void GiveUp(const Session& session, std::int16_t code) {
  if (InReport(session)) throw ReportAbandoned{};
  EndProgram(1, Trimmed(DeviceErrorText(code)));
}

ReportScope::ReportScope(Session& session) : Running(session) { ++Running.ReportDepth; }
ReportScope::~ReportScope() { --Running.ReportDepth; }

}  // namespace recovery_detail

}  // namespace kx::inline reports
