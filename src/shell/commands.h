#pragma once
// Every line of the program's four menus, each command declared once: where it sits on the
// bar, its text and access letter, its shortcut key, its paragraph of help and what it does.
// The menu bar, the shortcut check, the command loop and the help pages are built from it.

#include <span>
#include <string_view>

#include "toolkit/key.h"

namespace kx::inline shell {

// A line of a help page, at its row.
struct HelpLine {
  int Row;
  std::string_view Text;
};

struct CommandHelp {
  int Page = 0;  // 0: no paragraph of its own
  std::span<const HelpLine> Lines;
};

// A menu's title (item 0), a separator ("-") or a command.
struct MenuCommand {
  int Menu;
  int Item;
  std::string_view Text;
  int AccessKey;
  Key Shortcut = {};
  CommandHelp Help = {};
  void (*Run)() = nullptr;  // none for a title or a separator
};

// In this order: the menu system numbers and places the lines as they come.
std::span<const MenuCommand> MenuCommands();

}  // namespace kx::inline shell
