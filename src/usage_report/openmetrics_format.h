#pragma once
// The all-time overview as counters for Prometheus, in the exposition text that
// node_exporter's textfile collector reads and promtool accepts: the families are named with
// their _total, as that parser needs, and the text ends with "# EOF" as OpenMetrics does.

#include <ostream>
#include <string_view>

#include "usage_report/report_data.h"

namespace kx::usage_report {

// Seconds and uses of each program, and the Unix time of the end of its last use (the local
// time of the record, read in the machine's time zone), labelled by program and host. The
// overview should cover all time, so that the counters only grow as uses are recorded.
void WriteOpenMetrics(const Overview& overview, std::string_view host, std::ostream& out);

// This machine's host name, for the host label.
std::string HostName();

}  // namespace kx::usage_report
