// Printing through a real spooler: KRONALYX_LPT1='|lp -d PDF' on CUPS with a PDF printer
// (cups-pdf). Each printout must become a job of its own while the program runs, and the PDF
// it becomes must read back as the report, page by page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pty_session.h"
#include "todays_printout.h"
#include "unit/tool_process.h"
#include "xterm_keys.h"

namespace kx::e2e {
namespace {

namespace fs = std::filesystem;

using kx::testing::ExitCode;
using kx::testing::RunProgram;
using kx::testing::ToolRun;

// The pages of a printout as they read back from paper: lines without their CR, a string per
// page. The empty line at the top of each page leaves no text on it, so it cannot be read
// back.
std::vector<std::string> Pages(const std::string& text) {
  std::vector<std::string> pages;
  std::string page;
  for (char c : text) {
    if (c == '\r') continue;
    if (c != '\f') {
      if (!(c == '\n' && page.empty())) page += c;
      continue;
    }
    pages.push_back(page);
    page.clear();
  }
  if (!page.empty()) pages.push_back(page);
  return pages;
}

// The text of a PDF. The report is set in 10 characters to the inch, 7.2 points each; told
// so, pdftotext keeps every blank between the columns.
std::string PdfText(const fs::path& pdf) {
  return RunProgram({"pdftotext", "-layout", "-fixed", "7.2", pdf.string(), "-"}, "").Out;
}

// A data file name no other run shares, so that its PDFs are told apart from any other's.
std::string UniqueName() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
  std::string name = "K";
  for (int i = 0; i < 7; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

// Each test has a CUPS scheduler of its own, in a folder of its own, reached through
// CUPS_SERVER: the machine's queues and settings are never touched.
class CupsPrintE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kronalyx-cups-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    Spooler = pattern;
    const ToolRun queue = RunProgram({KRONALYX_CUPS_PDF_QUEUE, "start", Spooler.string()}, "");
    // Status 3: the scheduler runs, but cups-pdf, which must run as root, has no queue.
    PdfQueue = ExitCode(queue.Status) == 0;
    ASSERT_TRUE(PdfQueue || (ExitCode(queue.Status) == 3 && ::geteuid() != 0))
        << "the CUPS scheduler cannot be made ready: " << queue.Err << queue.Out;
    Out = Spooler / "pdf";
  }
  void TearDown() override {
    RunProgram({KRONALYX_CUPS_PDF_QUEUE, "stop", Spooler.string()}, "");
    std::error_code error;
    fs::remove_all(Spooler, error);
  }

  void Start(const std::string& printer) {
    Session.Start({{"KRONALYX_LPT1", printer}, {"CUPS_SERVER", (Spooler / "cups.sock").string()}});
  }

  // Until count finished PDFs made since the test began hold the report of name; they are
  // kept in Ours.
  bool WaitForPdfs(const std::string& name, std::size_t count) {
    const std::string title = "Elapsed Time Report for " + name;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(Out, error)) {
        const fs::path& pdf = entry.path();
        if (pdf.extension() != ".pdf" || Ours.count(pdf)) continue;
        const std::string text = PdfText(pdf);
        if (text.find(title) != std::string::npos &&
            text.find("Total time = ") != std::string::npos)
          Ours.insert(pdf);
      }
      if (Ours.size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  void Print() {
    Session.Send(kF9);
    ASSERT_TRUE(Session.WaitForText("Make sure that the printer is ready.", 11))
        << Session.Screen();
    Session.Send(kEnter);
  }

  fs::path Spooler;  // the scheduler's own folder
  bool PdfQueue = false;
  fs::path Out;  // where cups-pdf puts the PDFs
  std::set<fs::path> Ours;
  PtySession Session;
};

TEST_F(CupsPrintE2eTest, EachPrintoutIsAJobOfItsOwnAndItsPdfReadsBackPageByPage) {
  if (!PdfQueue) GTEST_SKIP() << "needs root: cups-pdf writes PDFs only when run as root";
  const std::string name = UniqueName();
  // 53 uses: a full page of 52, then one on the second page with the total.
  AddTodaysUses(Session, name + ".KXD", 53);
  const std::vector<std::string> expected = Pages(ExpectedPrintout(name + ".KXD", 53));
  ASSERT_EQ(expected.size(), 2u);
  Start("|lp -d PDF");
  ASSERT_TRUE(Session.WaitForText(name + ".KXD")) << Session.Screen();
  for (std::size_t printout = 1; printout <= 2; ++printout) {
    Print();
    // The job reaches the spooler while the program still runs.
    ASSERT_TRUE(WaitForPdfs(name, printout)) << "printout " << printout << " in " << Out;
    EXPECT_EQ(Ours.size(), printout);
  }
  for (const fs::path& pdf : Ours) EXPECT_EQ(Pages(PdfText(pdf)), expected) << pdf;
  EXPECT_EQ(Session.Screen().find("Printer error"), std::string::npos) << Session.Screen();
  Session.Send(kF10);
  EXPECT_EQ(Session.WaitExit(), 0) << Session.Screen();
}

TEST_F(CupsPrintE2eTest, AQueueTheSpoolerRefusesIsOfflineOrTurnedOff) {
  AddTodaysUses(Session, "EDITOR.KXD");
  Start("|lp -d KRONALYX-NO-SUCH-QUEUE");
  ASSERT_TRUE(Session.WaitForText("EDITOR.KXD")) << Session.Screen();
  Print();
  ASSERT_TRUE(Session.WaitForText(" ** Printer error: offline or turned off ** ", 11))
      << Session.Screen();
  // Why, in lp's own words, is where kronalyx --help says.
  EXPECT_NE(kx::testing::ReadAll(Session.DriveC() / "LPT1.ERR").find("does not exist"),
            std::string::npos);
  Session.Send(kEscape);
  ASSERT_TRUE(Session.WaitStable());
  EXPECT_EQ(Session.Screen().find("Printer error"), std::string::npos) << Session.Screen();
  Session.Send(kF10);
  EXPECT_EQ(Session.WaitExit(), 0) << Session.Screen();
}

}  // namespace
}  // namespace kx::e2e
