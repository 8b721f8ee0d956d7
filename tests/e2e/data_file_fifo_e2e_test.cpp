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
    std::string Keys;
  } reports[] = {
      {"simple total", kF7},
      {"detailed report", kF8},
      {"printed report", std::string(kF9) + kEnter},
  };
  for (const auto& report : reports) {
    session.Send(report.Keys);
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
