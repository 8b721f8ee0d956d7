#pragma once
// The program's menu bar and its only event loop on the main screen.

#include <string_view>

#include "dialogs/session.h"

namespace kx::inline shell {

inline constexpr std::string_view kFarewell = "Thanks for using Kronalyx.";

// Defines, lays out, colours and draws the menu bar and shows the pointer.
void SetUpMenuBar(Session& session);
[[noreturn]] void CommandLoop(Session& session);
// Runs the command of a (menu, item) pair; pairs without one do nothing.
void RunCommand(Session& session, int menu, int item);

// Writes a value of the status lines at the cursor, in their colours.
void WriteStatusValue(Session& session, std::string_view text);

// The two commands that live in the shell.
void DeleteDataFile(Session& session);
[[noreturn]] void ExitProgram(Session& session);

}  // namespace kx::inline shell
