#pragma once
// The Simple Total command: the sum of the period's uses in a message box.

#include <cstdint>
#include <string>

#include "reports/report_request.h"

namespace kx::inline reports {

struct SimpleTotalResult {
  std::string HoursText;
  std::string MinutesText;
  std::int16_t Completed = -1;  // 0 when the user gave up in the device-error box
};

// Reads the file and adds up the minutes of the period's uses.
SimpleTotalResult SimpleTotal(const ReportRequest& request);
void ShowSimpleTotal(const ReportRequest& request);

}  // namespace kx::inline reports
