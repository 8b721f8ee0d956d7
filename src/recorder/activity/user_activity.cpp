/*
 * Asks the program's terminals first and the session's sources only when those give nothing. The
 * session's answer, or the text of its failure, is shared by the programs asked about until
 * NewLook clears the flag. Without that call a later round gets the old reading.
 */
#include "recorder/activity/user_activity.h"

namespace kx::inline recorder {

UserActivity::UserActivity(std::vector<std::unique_ptr<ActivitySource>> session,
                           std::function<void(const std::string&)> say)
    : Sources(std::move(session)), Say(std::move(say)) {}

void UserActivity::NewLook() { SessionRead = false; }

std::optional<std::time_t> UserActivity::Of(const std::string& dosName,
                                            const std::vector<Terminal>& terminals,
                                            std::time_t now) {
  std::string terminalMissing;
  if (const auto input = LastInput(terminals, terminalMissing)) return input;
  if (const auto session = Session(now)) return session;
  if (Told.insert(dosName).second) {
    Say("no activity can be read for " + dosName + " (terminal: " + terminalMissing +
        SessionMissing + "): its uses are recorded whole, as without --idle-after");
  }
  return std::nullopt;
}

std::optional<std::time_t> UserActivity::Session(std::time_t now) {
  if (SessionRead) return SessionActivity;
  // Set whatever the outcome: a failed reading is not repeated in this look, and SessionMissing
  // stays for the next program's message.
  SessionRead = true;
  SessionActivity.reset();
  SessionMissing.clear();
  for (const auto& source : Sources) {
    if ((SessionActivity = source->LastActivity(now))) return SessionActivity;
    SessionMissing += "; " + source->Missing();
  }
  return std::nullopt;
}

}  // namespace kx::inline recorder
