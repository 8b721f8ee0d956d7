#pragma once
// The session's idle hint from logind: a graphical session sets it when its user has been away
// for the session's own delay (GNOME: the screen blank delay, 5 minutes as shipped), and
// logind gives the moment it did (IdleSinceHint). Active until then; idle since that moment
// after. The hint is read over D-Bus for the session of the recorder, or the user's graphical
// session when the recorder runs outside one (a systemd user service).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "recorder/activity/activity_source.h"

namespace kx::inline recorder {

struct IdleHint {
  bool Idle = false;
  std::uint64_t SinceMicroseconds = 0;  // wall clock; 0: the hint has never changed
};

// Where the hint comes from: logind itself, or a test.
class IdleHintReader {
 public:
  virtual ~IdleHintReader() = default;
  // nullopt when it cannot be read, with why set to the reason.
  virtual std::optional<IdleHint> Read(std::string& why) = 0;
};

// logind over the system bus (sd-bus), the connection kept between readings.
class LogindIdleHintReader : public IdleHintReader {
 public:
  LogindIdleHintReader();
  ~LogindIdleHintReader() override;
  std::optional<IdleHint> Read(std::string& why) override;

 private:
  struct Bus;
  std::unique_ptr<Bus> Connection;
};

class LogindActivity : public ActivitySource {
 public:
  explicit LogindActivity(std::unique_ptr<IdleHintReader> reader);
  std::optional<std::time_t> LastActivity(std::time_t now) override;
  std::string Missing() const override { return "logind: " + Why; }

 private:
  std::unique_ptr<IdleHintReader> Reader;
  std::string Why;
};

}  // namespace kx::inline recorder
