// Makes the README's pictures of the program: each is a short scripted session on the
// scripted machine (a fixed day and drive C), its screen rendered as SVG when the script has
// run out. With --check it writes nothing and fails when a committed picture differs.
//
// Usage: screen-pictures DIR           writes DIR/<picture>.svg
//        screen-pictures --check DIR   compares them with what the program shows now

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/app_state.h"
#include "platform/pc.h"
#include "platform/runtime_error.h"
#include "platform/scripted/scripted_machine.h"
#include "shell/startup.h"
#include "svg_screen.h"
#include "toolkit/key.h"
#include "toolkit/menu.h"
#include "toolkit/mouse.h"
#include "toolkit/window.h"
#include "usage/data_file_writer.h"

namespace {

namespace fs = std::filesystem;
using kx::platform::ScriptedMachine;

namespace keys = kx::keys;
using kx::Key;

// A month of uses of three programs, ending on the day the pictures are taken.
constexpr std::string_view kToday = "03-14-1997";
const std::vector<std::pair<std::string, std::string>> kDataFiles = {
    {"EDITOR.KXD",
     "02-17-1997 09:05 02-17-1997 11:40\n"
     "02-18-1997 14:10 02-18-1997 17:55\n"
     "02-20-1997 08:30 02-20-1997 09:15\n"
     "02-21-1997 13:00 02-21-1997 16:20\n"
     "02-24-1997 09:45 02-24-1997 12:30\n"
     "02-26-1997 22:50 02-27-1997 00:35\n"
     "02-28-1997 10:00 02-28-1997 10:25\n"
     "03-03-1997 08:55 03-03-1997 12:05\n"
     "03-04-1997 15:30 03-04-1997 18:10\n"
     "03-06-1997 09:20 03-06-1997 11:00\n"
     "03-07-1997 13:40 03-07-1997 14:15\n"
     "03-10-1997 08:40 03-10-1997 12:50\n"
     "03-12-1997 16:05 03-12-1997 17:30\n"
     "03-13-1997 09:00 03-13-1997 09:45\n"},
    {"CALC.KXD",
     "02-19-1997 10:00 02-19-1997 10:40\n"
     "03-05-1997 16:20 03-05-1997 17:05\n"
     "03-11-1997 09:00 03-11-1997 09:50\n"},
    {"GAMES.KXD",
     "02-22-1997 20:00 02-22-1997 22:30\n"
     "03-08-1997 21:15 03-08-1997 23:50\n"},
};

// The keyboard's text of a key, as the scripted machine is fed: one character, or 0 and the
// scan code.
std::string Typed(Key key) {
  const char byte = static_cast<char>(key.Byte());
  return key.IsExtended() ? std::string{'\0', byte} : std::string(1, byte);
}

// Alt held while a letter is typed, as a PC reports Alt+letter.
void AltLetter(ScriptedMachine& m, Key letter) {
  m.AltDown();
  m.Key(Typed(letter));
  m.AltDown();
  m.AltUp();
}
constexpr Key kAltR = Key::Extended(19);

// F4, then the second name of the list (EDITOR.KXD).
void ChooseEditor(ScriptedMachine& m) {
  m.Keys({Typed(keys::FunctionKey(4)), Typed(keys::kDown), Typed(keys::kEnter)});
}

struct Picture {
  std::string Name;   // the file is Name.svg
  std::string Title;  // for readers that cannot see it
  std::function<void(ScriptedMachine&)> Script;
};

const std::vector<Picture> kPictures = {
    {"main-screen", "Kronalyx: the main screen, with a data file chosen", ChooseEditor},
    {"report-menu", "Kronalyx: the Report menu pulled down",
     [](ScriptedMachine& m) {
       ChooseEditor(m);
       AltLetter(m, kAltR);
       m.Key(Typed(keys::kDown));
     }},
    {"calendar", "Kronalyx: choosing the start date of the period on the calendar",
     [](ScriptedMachine& m) {
       ChooseEditor(m);
       m.Key(Typed(keys::FunctionKey(2)));
     }},
    {"detailed-report", "Kronalyx: the detailed report, every use of the period",
     [](ScriptedMachine& m) {
       ChooseEditor(m);
       m.Key(Typed(keys::FunctionKey(8)));
     }},
};

fs::path MakeDrive() {
  std::random_device random;
  const fs::path drive =
      fs::temp_directory_path() /
      ("kronalyx-pictures-" + std::to_string(random()) + std::to_string(random()));
  fs::create_directories(drive / "KRONALYX");
  for (const auto& [name, lines] : kDataFiles) {
    std::istringstream in(lines);
    kx::WriteDataFile(drive / "KRONALYX" / name, kx::ParseUsageLines(in), false);
  }
  return drive;
}

// The program from its start on a fresh machine, until the script has run out.
std::string Render(const Picture& picture) {
  const fs::path drive = MakeDrive();
  ScriptedMachine machine(drive);
  machine.Today = std::string(kToday);
  kx::UsePc(machine);
  kx::App() = kx::AppState{};
  kx::Mouse() = kx::MouseState{};
  kx::ResetMenuBarState();
  kx::ResetWindowState();
  picture.Script(machine);
  std::string failure;
  try {
    kx::StartUp();
  } catch (const kx::platform::ScriptExhausted& exhausted) {
    if (exhausted.Stalled) failure = "the program stopped reading the script";
  } catch (const kx::ProgramEnd& end) {
    failure = "the program ended: " + end.LastLine;
  }
  std::error_code ignored;
  fs::remove_all(drive, ignored);
  if (!failure.empty()) throw std::runtime_error(picture.Name + ": " + failure);
  return kx::pictures::ScreenSvg(machine.FinalScreen, picture.Title);
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fputs("usage: screen-pictures [--check] DIR\n", stderr);
    return 2;
  }
  const fs::path dir = argv[argc - 1];
  int stale = 0;
  try {
    for (const Picture& picture : kPictures) {
      const fs::path file = dir / (picture.Name + ".svg");
      const std::string svg = Render(picture);
      if (!check) {
        std::ofstream(file, std::ios::binary) << svg;
        std::printf("wrote %s\n", file.c_str());
      } else if (!fs::exists(file) || ReadFile(file) != svg) {
        std::fprintf(stderr, "%s is not what the program shows now\n", file.c_str());
        ++stale;
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "screen-pictures: %s\n", error.what());
    return 1;
  }
  if (stale > 0) {
    std::fputs("Run `make pictures` and commit the pictures it writes.\n", stderr);
    return 1;
  }
  return 0;
}
