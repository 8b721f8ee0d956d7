#include "recorder/activity/logind_activity.h"

#include <systemd/sd-bus.h>

#include <cstring>

namespace kx::inline recorder {

struct LogindIdleHintReader::Bus {
  ~Bus() { sd_bus_flush_close_unref(Handle); }
  sd_bus* Handle = nullptr;
};

LogindIdleHintReader::LogindIdleHintReader() = default;
LogindIdleHintReader::~LogindIdleHintReader() = default;

std::optional<IdleHint> LogindIdleHintReader::Read(std::string& why) {
  if (!Connection) {
    auto bus = std::make_unique<Bus>();
    if (const int r = sd_bus_open_system(&bus->Handle); r < 0) {
      why = std::string("no system bus (") + std::strerror(-r) + ")";
      return std::nullopt;
    }
    Connection = std::move(bus);
  }
  // "auto": the session of the caller, or the user's graphical session when it has none.
  constexpr const char* kSession = "/org/freedesktop/login1/session/auto";
  IdleHint hint;
  int idle = 0;
  // SD_BUS_ERROR_NULL without its C compound literal, which clang -Wpedantic refuses in C++.
  sd_bus_error error{nullptr, nullptr, 0};
  int r =
      sd_bus_get_property_trivial(Connection->Handle, "org.freedesktop.login1", kSession,
                                  "org.freedesktop.login1.Session", "IdleHint", &error, 'b', &idle);
  if (r >= 0)
    r = sd_bus_get_property_trivial(Connection->Handle, "org.freedesktop.login1", kSession,
                                    "org.freedesktop.login1.Session", "IdleSinceHint", &error, 't',
                                    &hint.SinceMicroseconds);
  if (r < 0) {
    why = std::string("no session's idle hint (") +
          (error.message ? error.message : std::strerror(-r)) + ")";
    sd_bus_error_free(&error);
    // A bus that went away is opened again at the next reading.
    if (r == -ECONNRESET || r == -ENOTCONN) Connection.reset();
    return std::nullopt;
  }
  hint.Idle = idle != 0;
  return hint;
}

LogindActivity::LogindActivity(std::unique_ptr<IdleHintReader> reader)
    : Reader(std::move(reader)) {}

std::optional<std::time_t> LogindActivity::LastActivity(std::time_t now) {
  const std::optional<IdleHint> hint = Reader->Read(Why);
  if (!hint) return std::nullopt;
  if (hint->Idle) return static_cast<std::time_t>(hint->SinceMicroseconds / 1000000);
  // A hint that never changed may be one the session never sets: that tells nothing.
  if (hint->SinceMicroseconds == 0) {
    Why = "the session has not set its idle hint";
    return std::nullopt;
  }
  return now;
}

}  // namespace kx::inline recorder
