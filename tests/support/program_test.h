#pragma once
// A fresh program on a fresh scripted machine for every test: drive C in a temporary
// directory, and a session of its own (the application state and the toolkit's tables as at
// program start).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/session.h"
#include "platform/scripted/scripted_machine.h"
#include "usage/usage_record.h"

namespace kx::testing {

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest();
  ~ProgramTest() override;
  void TearDown() override;  // fails a test whose script was not used up

  // Runs body until it returns, the program ends (ProgramEnd is kept in Ended) or the script
  // runs out. Returns true when body returned by itself. A program that ends must have used
  // up the script.
  bool Run(const std::function<void()>& body);

  // Runs body, script included, as a user without root's power over permissions: as root (CI
  // runs as root) in a child process as the user nobody, with drive C handed to that user, so
  // a check of what a permission forbids is made for real. Failures are printed by the child
  // and fail the test here; its script must be used up there.
  void RunAsUnprivilegedUser(const std::function<void()>& body);

  // The data directory C:\KRONALYX\ on the host, made on first use.
  std::filesystem::path DataDirectory();
  // Writes a data file of these records (or of raw bytes) into the data directory.
  void AddDataFile(const std::string& name, const std::vector<UsageRecord>& records);
  void AddRawDataFile(const std::string& name, const std::string& bytes);

  // The screen now, and as it stood when the script ran out.
  std::string ScreenNow() const { return platform::ScreenText(Machine.Screen); }
  std::string FinalScreen() const { return platform::ScreenText(Machine.FinalScreen); }

  std::filesystem::path DriveRoot;
  platform::ScriptedMachine Machine;
  dialogs::Session Ui;
  bool HasEnded = false;
  int EndStatus = 0;
  std::string EndLine;
};

// Fails the running test when steps are left in the script: a Then(...) check that never ran
// (the program ended, or stopped polling, before it) proved nothing, and input left over means
// the test's script and the program parted ways.
void ExpectScriptUsedUp(const platform::ScriptedMachine& machine);

// A record from texts "MM-DD-YYYY HH:MM".
UsageRecord Use(const std::string& start, const std::string& stop);

}  // namespace kx::testing
