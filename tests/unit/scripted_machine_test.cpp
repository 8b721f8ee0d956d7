#include "platform/scripted/scripted_machine.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/pc.h"
#include "support/program_test.h"

namespace kx::testing {
namespace {

class ScriptedMachineTest : public ProgramTest {};

TEST_F(ScriptedMachineTest, ACheckThatNeverRanFailsTheTest) {
  bool checked = false;
  Machine.Key("a");
  Machine.Then([&] { checked = true; });
  // The program takes its key and is gone before the check.
  EXPECT_TRUE(Run([&] {
    while (Ui.Pc.ReadKeystroke().empty()) {
    }
  }));
  EXPECT_NONFATAL_FAILURE(ExpectScriptUsedUp(Machine), "Then(...) checks never ran");

  // Polled on, the program reaches the check and the script is used up.
  EXPECT_FALSE(Run([&] {
    for (;;) Ui.Pc.ReadKeystroke();
  }));
  EXPECT_TRUE(checked);
}

TEST_F(ScriptedMachineTest, ACheckLeftWhenTheProgramEndsFailsThatRun) {
  bool checked = false;
  Machine.Key("a");
  Machine.Then([&] { checked = true; });
  EXPECT_NONFATAL_FAILURE(Run([&] {
                            while (Ui.Pc.ReadKeystroke().empty()) {
                            }
                            Ui.Pc.EndProgram(0);
                          }),
                          "Then(...) checks never ran");
  // Left in the script, it would run in the next run of the test, against another screen.
  EXPECT_FALSE(Run([&] {
    for (;;) Ui.Pc.ReadKeystroke();
  }));
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace kx::testing
