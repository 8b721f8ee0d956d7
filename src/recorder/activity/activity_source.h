#pragma once
// A source of the user's last activity for a whole session (logind, the X server), read at
// every look. A program's own terminal, where it has one, comes before any of them.

#include <ctime>
#include <optional>
#include <string>

namespace kx::inline recorder {

class ActivitySource {
 public:
  virtual ~ActivitySource() = default;
  // The last moment the user was active, or nullopt when this source cannot tell now; then
  // Missing() says why, for the user.
  virtual std::optional<std::time_t> LastActivity(std::time_t now) = 0;
  virtual std::string Missing() const = 0;
};

}  // namespace kx::inline recorder
