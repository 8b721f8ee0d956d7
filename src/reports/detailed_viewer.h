#pragma once
// The Detailed Report command: every use of the period, ten to a page.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/session.h"
#include "reports/report_request.h"
#include "toolkit/key.h"
#include "usage/record_reader.h"

namespace kx::inline reports {

struct ViewerEntry {
  // Start date, start time, stop date, stop time: 5 characters each, e.g. "05Jan14:05".
  std::array<char, 20> Text{};
  std::int32_t Hours = 0;
  std::int32_t Minutes = 0;
};

// An entry as read: its texts are made when a page shows it, so that the first page of a long
// file comes as soon as the file is read.
struct ViewerRecord {
  UsageRecord Record;
  std::int32_t Minutes = 0;
};

struct ViewerList {
  std::vector<ViewerRecord> Entries;  // entry n is Entries[n - 1]
  std::int32_t Sum = 0;
};

void ShowDetailedReport(Session& session, const ReportRequest& request);
// Opens the viewer's window and draws its frame, column headings and the period.
void DrawViewerFrame(Session& session, const ReportRequest& request);
// Writes entry entryNumber (from 1) on screen row row.
void ShowViewerEntry(Session& session, const ViewerList& list, int entryNumber, int row);
// One look at the mouse: Enter ("< OK >"), Up (up arrows), Down (down arrows) or no key.
Key PollViewerMouse(Session& session);

ViewerEntry MakeViewerEntry(const CountedRecord& counted);
// " EDITOR.KXD  12 hr 5 min ".
std::string ViewerHeading(std::string_view selectedFile, std::int32_t sumOfMinutes);
// The Hrs:Min column: 4 characters of hours (blank for 0), ":", the minutes.
std::string ViewerLength(std::int32_t hours, std::int32_t minutes);

}  // namespace kx::inline reports
