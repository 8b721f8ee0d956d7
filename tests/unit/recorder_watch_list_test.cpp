/*
 * Checks how a watch list becomes programs, each a DOS name with the process names recorded under
 * it. AddCommaList reads the command line's form and AddLines the file's form, both into a
 * WatchList whose Programs gives the result. Entries that would mix two programs in one file, or
 * record one program in two, end in a WatchListError.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "recorder/watch_list.h"

namespace kx::testing {
namespace {

std::vector<WatchedProgram> ProgramsOf(const std::string& commaList) {
  WatchList list;
  list.AddCommaList(commaList);
  return list.Programs();
}

// Programs keep the order of the list, while the names within one are sorted, so "VIM=vim,vim=vi"
// gives vi before vim. Blanks around names and empty entries are ignored, and a repeated entry
// counts once.
TEST(RecorderWatchListTest, EachProgramGetsItsFileAndExplicitSharersAreOneProgram) {
  const struct {
    std::string List;
    std::vector<WatchedProgram> Programs;
  } cases[] = {
      {"vim,gcc", {{"VIM", {"vim"}}, {"GCC", {"gcc"}}}},
      {" editor = code ,, python3.11", {{"EDITOR", {"code"}}, {"PYTHON3", {"python3.11"}}}},
      {"calc=gnome-calculator,cal.kxd=gnome-calendar",
       {{"CALC", {"gnome-calculator"}}, {"CAL", {"gnome-calendar"}}}},
      {"VIM=vim,vim=vi", {{"VIM", {"vi", "vim"}}}},
      {"vim,vim", {{"VIM", {"vim"}}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramsOf(c.List), c.Programs) << c.List;
}

// Sharing a file is refused unless every sharer names it. Both gnome programs are cut to GNOME-CA,
// and in "vim,VIM=vi" the first name was only derived, so both lists fail.
TEST(RecorderWatchListTest, WhatWouldMixOrDoubleUsesIsRefused) {
  const struct {
    std::string List;
    std::string Message;
  } cases[] = {
      {"gnome-calculator,gnome-calendar",
       "gnome-calculator and gnome-calendar would share GNOME-CA.KXD"},
      {"vim,VIM=vi", "vim and vi would share VIM.KXD"},
      {"A=vim,B=vim", "vim would be recorded twice, in A.KXD and in B.KXD"},
      {"/usr/bin/vim", "by its name, not a path"},
      {"+++", "no DOS name can be made of \"+++\""},
      {"bad/name=vim", "\"bad/name\" is not a DOS name"},
      {"TOOLONGNAME=vim", "\"TOOLONGNAME\" is not a DOS name"},
      {"ED=", "names no program"},
  };
  for (const auto& c : cases) {
    try {
      ProgramsOf(c.List);
      ADD_FAILURE() << "accepted: " << c.List;
    } catch (const WatchListError& bad) {
      EXPECT_NE(std::string(bad.what()).find(c.Message), std::string::npos) << bad.what();
    }
  }
}

TEST(RecorderWatchListTest, AFileHoldsOneEntryALineWithCommentsAndTellsTheLineOfAnError) {
  WatchList list;
  std::istringstream good("# my programs\n\n  vim  \n\tEDITOR=code\r\n   # indented comment\n");
  list.AddLines(good, "watch");
  EXPECT_EQ(list.Programs(), (std::vector<WatchedProgram>{{"VIM", {"vim"}}, {"EDITOR", {"code"}}}));
  std::istringstream bad("vim\n\n/bin/gcc\n");
  try {
    list.AddLines(bad, "/home/u/.config/kronalyx/watch");
    ADD_FAILURE() << "accepted a path";
  } catch (const WatchListError& error) {
    // Position 0 means the message has to begin with the file's name and the line.
    EXPECT_EQ(std::string(error.what()).find("/home/u/.config/kronalyx/watch:3: "), 0u)
        << error.what();
  }
}

}  // namespace
}  // namespace kx::testing
