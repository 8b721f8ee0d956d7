/*
 * Checks how lines of text holding a start and a stop time become 12-byte records in a data file.
 * The first tests call the parser and the writer directly; the later ones run the kronalyx-write
 * program as a child process and judge its exit status, its error text and the file it leaves. The
 * tests share one target, EDITOR.KXD in the data directory. Because a record has a fixed size,
 * file sizes serve as record counts, and refused input has to leave the file with its earlier
 * content.
 */
#include "usage/data_file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/program_test.h"
#include "unit/tool_process.h"

namespace kx::testing {
namespace {

namespace fs = std::filesystem;

// Takes the values as ints so that bytes above 127 and zero bytes can be listed plainly. A string
// built from a literal would end at the first zero, and the expected record ends in one.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

class DataFileWriterTest : public ProgramTest {
 protected:
  fs::path File() { return DataDirectory() / "EDITOR.KXD"; }
};

TEST_F(DataFileWriterTest, KnownUseBecomesItsTwelveBytes) {
  std::istringstream lines("12-31-1996 23:50 01-01-1997 00:20\n");
  // The last argument chooses between appending (true) and replacing (false). Years are stored low
  // byte first, so 0x07CC appears as CC 07.
  WriteDataFile(File(), ParseUsageLines(lines), false);
  // 1996 = 0x07CC, day 31, month 12, minute 50, hour 23; 1997 = 0x07CD, 1, 1, 20, 0.
  EXPECT_EQ(ReadAll(File()), Bytes({0xCC, 0x07, 31, 12, 50, 23, 0xCD, 0x07, 1, 1, 20, 0}));
}

TEST_F(DataFileWriterTest, SkipsBlankAndCommentLinesAndAcceptsLooseSpacing) {
  // The input mixes a line ending in CR LF, tabs between fields and a last line without any line
  // end. The second use stops five minutes before it starts and is still accepted: the parser
  // checks each time by itself, not their order.
  std::istringstream lines(
      "# editor, first week\n"
      "\n"
      "   \t\n"
      "  # indented comment\n"
      "01-02-1997 09:00 01-02-1997 10:30\r\n"
      "\t01-03-1997   10:00\t01-03-1997 09:55  \n"
      "02-29-1996 00:00 03-01-1996 23:59");
  EXPECT_EQ(ParseUsageLines(lines),
            (std::vector<UsageRecord>{Use("01-02-1997 09:00", "01-02-1997 10:30"),
                                      Use("01-03-1997 10:00", "01-03-1997 09:55"),
                                      Use("02-29-1996 00:00", "03-01-1996 23:59")}));
}

TEST_F(DataFileWriterTest, RefusesBadLinesWithTheirNumberAndReason) {
  // Reason is only a part of the message. The first case pins the full wording of the format
  // error, so the others that fail on format need just "expected".
  const struct {
    std::string Line, Reason;
  } cases[] = {
      {"12-31-1996 23:50", "expected \"MM-DD-YYYY HH:MM MM-DD-YYYY HH:MM\""},
      {"12-31-1996 23:50 01-01-1997 00:20 extra", "expected"},
      {"12/31/1996 23:50 01-01-1997 00:20", "expected"},
      {"1-31-1996 23:50 01-01-1997 00:20", "expected"},
      {"12-31-1996 9:50 01-01-1997 00:20", "expected"},
      {"13-01-1997 10:00 13-01-1997 11:00", "there is no month 13"},
      {"00-01-1997 10:00 01-01-1997 11:00", "there is no month 0"},
      {"02-29-1997 10:00 02-29-1997 11:00", "month 2 of 1997 has no day 29"},
      {"04-31-1997 10:00 05-01-1997 11:00", "has no day 31"},
      {"01-00-1997 10:00 01-01-1997 11:00", "has no day 0"},
      {"01-01-1997 24:00 01-01-1997 11:00", "00:00 to 23:59"},
      {"01-01-1997 10:00 01-01-1997 11:60", "00:00 to 23:59"},
      {"12-31-1582 10:00 01-01-1583 11:00", "before 1583"},
  };
  for (const auto& c : cases) {
    std::istringstream lines("# header\n01-01-1997 10:00 01-01-1997 11:00\n" + c.Line + "\n");
    try {
      ParseUsageLines(lines);
      // Reached only when nothing was thrown. ADD_FAILURE does not leave the test, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.Line;
    } catch (const UsageLineError& bad) {
      EXPECT_EQ(bad.LineNumber, 3) << c.Line;
      EXPECT_NE(std::string(bad.what()).find("line 3: "), std::string::npos) << bad.what();
      EXPECT_NE(std::string(bad.what()).find(c.Reason), std::string::npos) << bad.what();
    }
  }
}

TEST_F(DataFileWriterTest, ReplacesOrAppends) {
  const std::vector<UsageRecord> first{Use("01-02-1997 09:00", "01-02-1997 10:30")};
  const std::vector<UsageRecord> second{Use("01-03-1997 09:00", "01-03-1997 09:01"),
                                        Use("01-04-1997 09:00", "01-04-1997 09:02")};
  AddDataFile("EDITOR.KXD", first);
  WriteDataFile(File(), second, true);
  // One record was there and two were appended: 3 * 12 = 36 bytes. The replacement below brings it
  // back to a single record.
  EXPECT_EQ(fs::file_size(File()), 36u);
  WriteDataFile(File(), first, false);
  EXPECT_EQ(fs::file_size(File()), 12u);
  // Only the file itself is left behind, no temporary beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(DataDirectory()), fs::directory_iterator()), 1);
}

TEST_F(DataFileWriterTest, ToolWritesGoodInputAndLeavesTheFileAloneOnBadInput) {
  const std::string tool = ToolPath("kronalyx-write").string();
  ToolRun run = RunProgram({tool, File().string()}, "12-31-1996 23:50 01-01-1997 00:20\n");
  ASSERT_EQ(ExitCode(run.Status), 0) << run.Err;
  // A use that starts and stops in the same minute is valid. With the record already written the
  // file now holds 2 * 12 = 24 bytes.
  run = RunProgram({tool, "--append", File().string()}, "01-01-1997 00:20 01-01-1997 00:20\n");
  ASSERT_EQ(ExitCode(run.Status), 0) << run.Err;
  EXPECT_EQ(fs::file_size(File()), 24u);

  // The first input line is good and only the second is bad. A tool that wrote while it read would
  // leave 12 bytes when replacing or 36 when appending, so 24 shows that neither happened.
  for (const bool append : {false, true}) {
    std::vector<std::string> args{tool, File().string()};
    // Inserted after the program's own path, which must stay the first element.
    if (append) args.insert(args.begin() + 1, "--append");
    run = RunProgram(args, "01-05-1997 10:00 01-05-1997 11:00\nnonsense\n");
    EXPECT_NE(ExitCode(run.Status), 0);
    EXPECT_NE(run.Err.find("line 2: expected"), std::string::npos) << run.Err;
    EXPECT_EQ(fs::file_size(File()), 24u);
  }

  // A wrong command line gives status 2, apart from the status 1 that the next test expects for
  // input that cannot be taken.
  run = RunProgram({tool}, "");
  EXPECT_EQ(ExitCode(run.Status), 2);
  EXPECT_NE(run.Err.find("usage: kronalyx-write"), std::string::npos) << run.Err;
}

// Gives count identical valid lines. Repeated uses are not merged, so the number of lines is also
// the number of records.
std::string Lines(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "01-05-1997 10:00 01-05-1997 11:00\n";
  return lines;
}

TEST_F(DataFileWriterTest, ToolLeavesTheFileExactlyAsItWasWhenItCannotTakeAllTheInput) {
  const std::string tool = ToolPath("kronalyx-write").string();
  AddDataFile("EDITOR.KXD", {Use("01-02-1997 09:00", "01-02-1997 10:30")});
  // Sets a known mode, so that the check after each run can tell whether a rewrite lost the file's
  // permissions.
  fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
  const std::string before = ReadAll(File());
  // Lies beside the data directory, not in it, since the child's output files are named after it
  // and would otherwise upset the count of one directory entry below.
  const fs::path input = DataDirectory().parent_path() / "lines";
  // Each case starts from the same file with one record. The closed input needs a shell, which
  // closes descriptor 0 and then becomes the tool, taking it as $0 and the file as $@. In the last
  // case 32,766 lines would fit alone, but with the record already there they make 32,767.
  const struct {
    std::string Name;
    std::vector<std::string> Args;
    std::string Input;  // the file given as standard input, or, when empty, the text of lines
    std::string Why;
  } cases[] = {
      {"a directory as input", {tool, File().string()}, "/etc", "Is a directory"},
      {"appending from a directory", {tool, "--append", File().string()}, "/etc", "Is a directory"},
      {"closed input",
       {"/bin/sh", "-c", "exec \"$0\" \"$@\" <&-", tool, File().string()},
       "",
       "standard input is closed"},
      // Nothing but NUL bytes and no line end: refused before it fills the memory.
      {"endless input", {tool, File().string()}, "/dev/zero", "longer than 4096 characters"},
      {"more than a file holds", {tool, File().string()}, Lines(32767), "more than 32,766"},
      {"an append to more than a file holds",
       {tool, "--append", File().string()},
       Lines(32766),
       "holds 1 uses"},
  };
  for (const auto& c : cases) {
    ToolRun run;
    // A leading slash marks a path to open as standard input. Generated lines start with a digit,
    // so the two kinds cannot be confused.
    if (c.Input.starts_with("/")) {
      ChildFiles files{c.Input, input.string() + ".out", input.string() + ".err"};
      run.Status = WaitFor(Spawn(c.Args, {}, files));
      run.Err = ReadAll(files.Err);
    } else {
      run = RunProgram(c.Args, c.Input);
    }
    EXPECT_EQ(ExitCode(run.Status), 1) << c.Name << ": " << run.Err;
    EXPECT_NE(run.Err.find(c.Why), std::string::npos) << c.Name << ": " << run.Err;
    EXPECT_NE(run.Err.find(File().string() + " was not changed"), std::string::npos) << run.Err;
    // Compares the content, not just the size, so a record overwritten in place would be noticed
    // too.
    EXPECT_EQ(ReadAll(File()), before) << c.Name;
    EXPECT_EQ(fs::status(File()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(DataDirectory()), fs::directory_iterator()), 1)
        << c.Name;
  }
}

TEST_F(DataFileWriterTest, ToolWritesBeyondTheLimitOnlyWhenAskedTo) {
  const std::string tool = ToolPath("kronalyx-write").string();
  // Exactly 32,766 records are still accepted; one more, appended below, is refused and leaves the
  // size at 32766 * 12 = 393,192 bytes.
  ToolRun run = RunProgram({tool, File().string()}, Lines(32766));
  ASSERT_EQ(ExitCode(run.Status), 0) << run.Err;
  run = RunProgram({tool, "--append", File().string()}, Lines(1));
  EXPECT_EQ(ExitCode(run.Status), 1);
  EXPECT_EQ(fs::file_size(File()), 32766u * 12);

  run = RunProgram({tool, "--append", "--beyond-limit", File().string()}, Lines(2));
  ASSERT_EQ(ExitCode(run.Status), 0) << run.Err;
  EXPECT_EQ(fs::file_size(File()), 32768u * 12);
  // Without --append the 32,768 records are replaced, not extended, so 40,000 remain.
  run = RunProgram({tool, "--beyond-limit", File().string()}, Lines(40000));
  ASSERT_EQ(ExitCode(run.Status), 0) << run.Err;
  const std::string bytes = ReadAll(File());
  // Must stop the test on a mismatch, because substr below throws when its start lies past the end
  // of the string.
  ASSERT_EQ(bytes.size(), 40000u * 12);
  const UsageRecordBytes one = EncodeUsageRecord(Use("01-05-1997 10:00", "01-05-1997 11:00"));
  // The last record starts at byte 39999 * 12 = 479,988 and runs to the end, so this also shows
  // that records past the limit are encoded as usual.
  EXPECT_EQ(bytes.substr(39999 * 12), std::string(one.begin(), one.end()));
}

}  // namespace
}  // namespace kx::testing
