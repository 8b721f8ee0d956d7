#include "platform/lpt1_printer.h"

#include "platform/runtime_error.h"

namespace kx::platform {

// Placeholder until the host printer lands: the printer is never ready.
struct Lpt1Printer::Channel {};

Lpt1Printer::Lpt1Printer(std::string setting, std::filesystem::path driveRoot)
    : Setting(std::move(setting)), DriveRoot(std::move(driveRoot)) {}
Lpt1Printer::~Lpt1Printer() = default;

void Lpt1Printer::Write(std::string_view) { throw RuntimeError{error_code::kDeviceTimeout}; }

}  // namespace kx::platform
