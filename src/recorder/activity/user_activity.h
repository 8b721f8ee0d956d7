#pragma once
// The user's last activity for a program, from the first source that can tell: the program's
// terminals (their last input), then the session's sources in their order (logind's idle
// hint, the X server's idle time). When none can, the program's uses are recorded whole, and
// the user is told once for that program what is missing: nothing is ever guessed.

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "recorder/activity/activity_source.h"
#include "recorder/activity/terminal_activity.h"

namespace kx::inline recorder {

class UserActivity {
 public:
  UserActivity(std::vector<std::unique_ptr<ActivitySource>> session,
               std::function<void(const std::string&)> say);

  // Forgets the session's reading, which is taken at most once a look.
  void NewLook();
  // For the program filed as dosName, whose processes have these terminals.
  std::optional<std::time_t> Of(const std::string& dosName, const std::vector<Terminal>& terminals,
                                std::time_t now);

 private:
  std::optional<std::time_t> Session(std::time_t now);

  std::vector<std::unique_ptr<ActivitySource>> Sources;
  std::function<void(const std::string&)> Say;
  bool SessionRead = false;
  std::optional<std::time_t> SessionActivity;
  std::string SessionMissing;
  std::set<std::string> Told;  // the data file names told what is missing
};

}  // namespace kx::inline recorder
