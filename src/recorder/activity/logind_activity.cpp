#include "recorder/activity/logind_activity.h"

#include <dlfcn.h>
#include <systemd/sd-bus.h>

#include <cstring>
#include <type_traits>

namespace kx::inline recorder {

namespace {

// libsystemd, loaded when the hint is first read: a recorder that never reads it (the wrapper
// without --idle-after) does not pay for loading it and the libraries it needs.
struct SdBus {
  decltype(::sd_bus_open_system)* OpenSystem = nullptr;
  decltype(::sd_bus_flush_close_unref)* CloseUnref = nullptr;
  decltype(::sd_bus_get_property_trivial)* GetProperty = nullptr;
  decltype(::sd_bus_error_free)* ErrorFree = nullptr;
};

// The calls, or nullptr with why set; loaded once for the process and kept.
const SdBus* LoadSdBus(std::string& why) {
  static const SdBus* loaded = []() -> const SdBus* {
    void* library = ::dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static SdBus calls;
    const auto find = [&](const char* name, auto*& function) {
      function =
          reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library, name));
      return function != nullptr;
    };
    if (find("sd_bus_open_system", calls.OpenSystem) &&
        find("sd_bus_flush_close_unref", calls.CloseUnref) &&
        find("sd_bus_get_property_trivial", calls.GetProperty) &&
        find("sd_bus_error_free", calls.ErrorFree))
      return &calls;
    return nullptr;
  }();
  if (!loaded) why = "libsystemd is not installed (libsystemd0)";
  return loaded;
}

}  // namespace

struct LogindIdleHintReader::Bus {
  ~Bus() {
    if (Calls) Calls->CloseUnref(Handle);
  }
  const SdBus* Calls = nullptr;
  sd_bus* Handle = nullptr;
};

LogindIdleHintReader::LogindIdleHintReader() = default;
LogindIdleHintReader::~LogindIdleHintReader() = default;

std::optional<IdleHint> LogindIdleHintReader::Read(std::string& why) {
  if (!Connection) {
    auto bus = std::make_unique<Bus>();
    bus->Calls = LoadSdBus(why);
    if (!bus->Calls) return std::nullopt;
    if (const int r = bus->Calls->OpenSystem(&bus->Handle); r < 0) {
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
  const SdBus& calls = *Connection->Calls;
  int r = calls.GetProperty(Connection->Handle, "org.freedesktop.login1", kSession,
                            "org.freedesktop.login1.Session", "IdleHint", &error, 'b', &idle);
  if (r >= 0)
    r = calls.GetProperty(Connection->Handle, "org.freedesktop.login1", kSession,
                          "org.freedesktop.login1.Session", "IdleSinceHint", &error, 't',
                          &hint.SinceMicroseconds);
  if (r < 0) {
    why = std::string("no session's idle hint (") +
          (error.message ? error.message : std::strerror(-r)) + ")";
    calls.ErrorFree(&error);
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
