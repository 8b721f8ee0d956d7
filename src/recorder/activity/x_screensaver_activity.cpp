#include "recorder/activity/x_screensaver_activity.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <dlfcn.h>

#include <cstdlib>

namespace kx {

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
    X11 = ::dlopen(x11.c_str(), RTLD_NOW | RTLD_LOCAL);
    Xss = ::dlopen(xss.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!X11 || !Xss) {
      why = "the X libraries are not installed (libx11-6, libxss1)";
      return false;
    }
    // Optional: older libraries end the process when the server goes away.
    Find(X11, "XSetIOErrorExitHandler", SetExitHandler);
    if (Find(X11, "XOpenDisplay", Open) && Find(X11, "XCloseDisplay", Close) &&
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
  decltype(::XOpenDisplay)* Open = nullptr;
  decltype(::XCloseDisplay)* Close = nullptr;
  decltype(::XDefaultRootWindow)* Root = nullptr;
  decltype(::XFree)* Free = nullptr;
  decltype(::XSetIOErrorExitHandler)* SetExitHandler = nullptr;
  decltype(::XScreenSaverQueryExtension)* HasExtension = nullptr;
  decltype(::XScreenSaverAllocInfo)* AllocInfo = nullptr;
  decltype(::XScreenSaverQueryInfo)* QueryInfo = nullptr;
};

namespace {

// Called instead of exit() when the connection breaks: the reading fails, the watch goes on.
void ConnectionLost(Display*, void* lost) { *static_cast<bool*>(lost) = true; }

}  // namespace

XScreensaverActivity::XScreensaverActivity(std::string x11, std::string xss)
    : X11Name(std::move(x11)), XssName(std::move(xss)) {}
XScreensaverActivity::~XScreensaverActivity() = default;

std::optional<std::time_t> XScreensaverActivity::LastActivity(std::time_t now) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    Why = "DISPLAY is not set";
    return std::nullopt;
  }
  if (!X) {
    auto library = std::make_unique<Library>();
    if (!library->Load(X11Name, XssName, Why)) return std::nullopt;
    X = std::move(library);
  }
  // A connection for each reading: a server that went away in between costs nothing.
  Display* server = X->Open(nullptr);
  if (!server) {
    Why = std::string("cannot open the display ") + display;
    return std::nullopt;
  }
  bool lost = false;
  if (X->SetExitHandler) X->SetExitHandler(server, ConnectionLost, &lost);
  std::optional<std::time_t> last;
  int events = 0, errors = 0;
  if (!X->HasExtension(server, &events, &errors)) {
    Why = std::string("the display ") + display + " has no screen saver extension";
  } else if (XScreenSaverInfo* info = X->AllocInfo()) {
    if (X->QueryInfo(server, X->Root(server), info) && !lost)
      last = now - static_cast<std::time_t>(info->idle / 1000);
    else
      Why = std::string("the display ") + display + " gives no idle time";
    X->Free(info);
  } else {
    Why = "the X libraries could not allocate the screen saver's answer";
  }
  if (!lost) X->Close(server);  // a broken connection cannot be closed cleanly
  return last;
}

}  // namespace kx
