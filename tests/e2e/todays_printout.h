#pragma once
// A drive C whose only data file holds uses of today, and the bytes its printed report (F9 in
// the default period) must send to LPT1, page headings and total included.

#include <string>

#include "pty_session.h"

namespace kx::e2e {

// count uses today from 09:00 to 09:05 in the data file name (the only one, so it is selected
// at start-up).
void AddTodaysUses(PtySession& session, const std::string& name, int count = 1);
std::string ExpectedPrintout(const std::string& name, int count = 1);

}  // namespace kx::e2e
