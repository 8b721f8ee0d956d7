#pragma once
// The program's menu bar and its only event loop on the main screen.

#include <string_view>

namespace kx::inline shell {

inline constexpr std::string_view kFarewell = "Thanks for using Kronalyx.";

// Defines, lays out, colours and draws the menu bar and shows the pointer.
void SetUpMenuBar();
[[noreturn]] void CommandLoop();
// Runs the command of a (menu, item) pair; pairs without one do nothing.
void RunCommand(int menu, int item);

// Writes a value of the status lines at the cursor, in their colours.
void WriteStatusValue(std::string_view text);

// The two commands that live in the shell.
void DeleteDataFile();
[[noreturn]] void ExitProgram();

}  // namespace kx::inline shell
