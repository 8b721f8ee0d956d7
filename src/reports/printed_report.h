#pragma once
// The Detailed to Printer command: the detailed list on LPT1 with page headings.

#include <string>

#include "reports/report_request.h"
#include "usage/record_reader.h"

namespace kx::inline reports {

void PrintDetailedReport(const ReportRequest& request);
// The box that asks for a ready printer: 1 for Enter or "< OK >", 0 for anything else.
int ConfirmPrinting();
// Reads the file and prints the report; a printer failure goes to the device-error box, where
// the failed line is printed again or the printout is given up.
void PrintReport(const ReportRequest& request);
// The 6 lines at the top of every page.
void PrintPageHeading(const ReportRequest& request);

// "31Dec96 23:50   01Jan97  0:20      :30".
std::string DetailLine(const CountedRecord& counted);

}  // namespace kx::inline reports
