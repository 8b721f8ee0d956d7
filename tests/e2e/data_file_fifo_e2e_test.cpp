// The chosen data file replaced by a FIFO after the list was read: every report shows the
// device-error box at once instead of waiting for a writer that never comes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "pty_session.h"
#include "xterm_keys.h"

namespace kx::e2e {
namespace {

TEST(DataFileFifoE2eTest, EveryReportShowsTheErrorBoxAndEscapeLeavesIt) {
  PtySession session;
  session.AddDataFile("EDITOR.KXD");
  session.Start();
  ASSERT_TRUE(session.WaitForText("EDITOR.KXD")) << session.Screen();
  const std::filesystem::path file = session.DriveC() / "KRONALYX" / "EDITOR.KXD";
  std::filesystem::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);

  const struct {
    const char* Name;
    const char* Key;
    bool Confirms;  // the printout asks first
  } reports[] = {
      {"simple total", kF7, false},
      {"detailed report", kF8, false},
      {"printed report", kF9, true},
  };
  for (const auto& report : reports) {
    session.Send(report.Key);
    if (report.Confirms) {
      ASSERT_TRUE(session.WaitForText("Make sure that the printer is ready.", 11))
          << session.Screen();
      session.Send(kEnter);
    }
    ASSERT_TRUE(session.WaitForText(" ** An unknown error has occurred ** ", 11))
        << report.Name << "\n"
        << session.Screen();
    session.Send(kEscape);
    ASSERT_TRUE(session.WaitStable()) << report.Name;
    EXPECT_EQ(session.Screen().find("unknown error"), std::string::npos) << report.Name << "\n"
                                                                         << session.Screen();
  }
  session.Send(kF10);
  EXPECT_EQ(session.WaitExit(), 0) << session.Screen();
}

}  // namespace
}  // namespace kx::e2e
