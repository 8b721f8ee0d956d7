/*
 * Builds the list from sources that are still idle: no library is loaded and no connection opened
 * until a source is first asked for its reading.
 */
#include "recorder/activity/session_sources.h"

#include "recorder/activity/logind_activity.h"
#include "recorder/activity/x_screensaver_activity.h"

namespace kx::inline recorder {

std::vector<std::unique_ptr<ActivitySource>> SessionActivitySources() {
  std::vector<std::unique_ptr<ActivitySource>> sources;
  sources.push_back(std::make_unique<LogindActivity>(std::make_unique<LogindIdleHintReader>()));
  sources.push_back(std::make_unique<XScreensaverActivity>());
  return sources;
}

}  // namespace kx::inline recorder
