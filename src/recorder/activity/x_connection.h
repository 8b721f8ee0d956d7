#pragma once
// One connection to the X server that DISPLAY names, for one reading of an X source: a server
// that went away between two readings then costs nothing. A connection that breaks does not
// end the process, as Xlib would by default; it is only not closed, as it cannot be cleanly.

#include <X11/Xlib.h>

#include <string>

namespace kx::inline recorder {

// The calls of libX11 a connection needs, as a source found them with dlsym.
struct XConnectionCalls {
  decltype(::XOpenDisplay)* Open = nullptr;
  decltype(::XCloseDisplay)* Close = nullptr;
  decltype(::XSetIOErrorExitHandler)* SetExitHandler = nullptr;  // older libraries lack it
};

// DISPLAY, or nullptr with why set when it is not set.
const char* DisplayName(std::string& why);

class XConnection {
 public:
  // Opens the display; when it cannot, Server() is nullptr and why says so.
  XConnection(const XConnectionCalls& calls, std::string& why);
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  Display* Server() const { return Opened; }
  // Whether the connection broke since it was opened: what was read then is not to be used.
  bool Lost() const { return Broken; }
  // The display's name, for the messages.
  const std::string& Name() const { return DisplayText; }

 private:
  XConnectionCalls Calls;
  Display* Opened = nullptr;
  bool Broken = false;
  std::string DisplayText;
};

}  // namespace kx::inline recorder
