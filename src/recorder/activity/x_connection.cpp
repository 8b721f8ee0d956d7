#include "recorder/activity/x_connection.h"

#include <cstdlib>

namespace kx::inline recorder {

namespace {

// Called instead of exit() when the connection breaks: the reading fails, the watch goes on.
void ConnectionLost(Display*, void* lost) { *static_cast<bool*>(lost) = true; }

}  // namespace

const char* DisplayName(std::string& why) {
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return display;
  why = "DISPLAY is not set";
  return nullptr;
}

XConnection::XConnection(const XConnectionCalls& calls, std::string& why) : Calls(calls) {
  const char* display = DisplayName(why);
  if (!display) return;
  DisplayText = display;
  Opened = Calls.Open(nullptr);
  if (!Opened) {
    why = "cannot open the display " + DisplayText;
    return;
  }
  if (Calls.SetExitHandler) Calls.SetExitHandler(Opened, ConnectionLost, &Broken);
}

XConnection::~XConnection() {
  if (Opened && !Broken) Calls.Close(Opened);
}

}  // namespace kx::inline recorder
