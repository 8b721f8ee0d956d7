/*
 * Computes the time of the last input by subtracting the X server's idle time from the caller's
 * clock. The first reading with a display set loads the two libraries and keeps them, while each
 * reading opens its own connection and gives it up on return. A step that fails leaves its reason
 * in Why, which Missing reports.
 */
#include "recorder/activity/x_screensaver_activity.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <dlfcn.h>

#include <cstdlib>

#include "recorder/activity/x_connection.h"

namespace kx::inline recorder {

struct XScreensaverActivity::Library {
  ~Library() {
    if (Xss) ::dlclose(Xss);
    if (X11) ::dlclose(X11);
  }
  template <typename Function>
  bool Find(void* library, const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(::dlsym(library, name));
    return function != nullptr;
  }
  bool Load(const std::string& x11, const std::string& xss, std::string& why) {
    // Both are opened before either is checked, and the destructor closes whichever one did open.
    X11 = ::dlopen(x11.c_str(), RTLD_NOW | RTLD_LOCAL);
    Xss = ::dlopen(xss.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!X11 || !Xss) {
      why = "the X libraries are not installed (libx11-6, libxss1)";
      return false;
    }
    // Optional: older libraries end the process when the server goes away.
    Find(X11, "XSetIOErrorExitHandler", Calls.SetExitHandler);
    // These pointers are checked once here, so LastActivity can call them unchecked; only the exit
    // handler may stay null.
    if (Find(X11, "XOpenDisplay", Calls.Open) && Find(X11, "XCloseDisplay", Calls.Close) &&
        Find(X11, "XDefaultRootWindow", Root) && Find(X11, "XFree", Free) &&
        Find(Xss, "XScreenSaverQueryExtension", HasExtension) &&
        Find(Xss, "XScreenSaverAllocInfo", AllocInfo) &&
        Find(Xss, "XScreenSaverQueryInfo", QueryInfo))
      return true;
    why = "the X libraries lack the screen saver calls";
    return false;
  }

  void* X11 = nullptr;
  void* Xss = nullptr;
  XConnectionCalls Calls;
  decltype(::XDefaultRootWindow)* Root = nullptr;
  decltype(::XFree)* Free = nullptr;
  decltype(::XScreenSaverQueryExtension)* HasExtension = nullptr;
  decltype(::XScreenSaverAllocInfo)* AllocInfo = nullptr;
  decltype(::XScreenSaverQueryInfo)* QueryInfo = nullptr;
};

XScreensaverActivity::XScreensaverActivity(std::string x11, std::string xss)
    : X11Name(std::move(x11)), XssName(std::move(xss)) {}
XScreensaverActivity::~XScreensaverActivity() = default;

std::optional<std::time_t> XScreensaverActivity::LastActivity(std::time_t now) {
  if (!DisplayName(Why)) return std::nullopt;
  if (!X) {
    auto library = std::make_unique<Library>();
    // A library that fails to load is dropped rather than kept in X, so the next reading tries
    // again.
    if (!library->Load(X11Name, XssName, Why)) return std::nullopt;
    X = std::move(library);
  }
  const XConnection connection(X->Calls, Why);
  Display* server = connection.Server();
  if (!server) return std::nullopt;
  std::optional<std::time_t> last;
  int events = 0, errors = 0;
  if (!X->HasExtension(server, &events, &errors)) {
    Why = "the display " + connection.Name() + " has no screen saver extension";
  } else if (XScreenSaverInfo* info = X->AllocInfo()) {
    // Lost is asked after the query, since the connection may break during it and leave the answer
    // meaningless. An idle time of 90500 ms is cut to 90 s, giving now - 90.
    if (X->QueryInfo(server, X->Root(server), info) && !connection.Lost())
      last = now - static_cast<std::time_t>(info->idle / 1000);
    else
      Why = "the display " + connection.Name() + " gives no idle time";
    X->Free(info);
  } else {
    Why = "the X libraries could not allocate the screen saver's answer";
  }
  return last;
}

}  // namespace kx::inline recorder
