#pragma once
// The session's activity sources, in the order they are asked: logind's idle hint, then the
// X server's idle time.

#include <memory>
#include <vector>

#include "recorder/activity/activity_source.h"

namespace kx::inline recorder {

std::vector<std::unique_ptr<ActivitySource>> SessionActivitySources();

}  // namespace kx::inline recorder
