/*
 * Finds the focused window's process in two steps: a property of the root window names the active
 * window, and a property of that window names the process. The library is loaded at the first
 * reading with a display set and then kept, while the connection lives for one reading. Failure is
 * told apart from having no focus: nullopt comes with a reason in Why, and 0 is a real answer.
 */
#include "recorder/activity/x_window_focus.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "recorder/activity/x_connection.h"

namespace kx::inline recorder {

struct XWindowFocus::Library {
  ~Library() {
    if (X11) ::dlclose(X11);
  }
  template <typename Function>
  bool Find(const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(::dlsym(X11, name));
    return function != nullptr;
  }
  bool Load(const std::string& x11, std::string& why) {
    X11 = ::dlopen(x11.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!X11) {
      why = "the X library is not installed (libx11-6)";
      return false;
    }
    // Optional: older libraries end the process when the server goes away.
    Find("XSetIOErrorExitHandler", Calls.SetExitHandler);
    if (Find("XOpenDisplay", Calls.Open) && Find("XCloseDisplay", Calls.Close) &&
        Find("XDefaultRootWindow", Root) && Find("XInternAtom", InternAtom) &&
        Find("XGetWindowProperty", Property) && Find("XSetErrorHandler", SetErrorHandler) &&
        Find("XFree", Free))
      return true;
    why = "the X library lacks the calls for window properties";
    return false;
  }

  // The 32-bit items of a window's property of that type, up to max; none when it has none.
  std::vector<unsigned long> Items(Display* server, Window window, const char* name, ::Atom type,
                                   long max) const {
    ::Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    // True asks only for an atom that already exists; None then means no client has named this
    // property, so no window can have it.
    const ::Atom property = InternAtom(server, name, True);
    if (property == None) return items;
    // The read starts at item 0, takes at most max items and leaves the property in place. Success
    // alone is not enough: a missing property or one of another type also returns it, so type and
    // format are checked before the data is read.
    if (Property(server, window, property, 0, max, False, type, &actualType, &format, &count,
                 &after, &data) == Success &&
        actualType == type && format == 32 && data) {
      const auto* values = reinterpret_cast<unsigned long*>(data);  // format 32 comes as longs
      items.assign(values, values + count);
    }
    if (data) Free(data);
    return items;
  }
  std::optional<unsigned long> FirstItem(Display* server, Window window, const char* name,
                                         ::Atom type) const {
    const std::vector<unsigned long> items = Items(server, window, name, type, 1);
    if (items.empty()) return std::nullopt;
    return items.front();
  }
  // Whether the window manager says it keeps _NET_ACTIVE_WINDOW (it may have set none yet).
  bool KeepsActiveWindow(Display* server) const {
    const ::Atom active = InternAtom(server, "_NET_ACTIVE_WINDOW", True);
    if (active == None) return false;
    const auto supported = Items(server, Root(server), "_NET_SUPPORTED", XA_ATOM, 4096);
    return std::find(supported.begin(), supported.end(), active) != supported.end();
  }

  void* X11 = nullptr;
  XConnectionCalls Calls;
  decltype(::XDefaultRootWindow)* Root = nullptr;
  decltype(::XInternAtom)* InternAtom = nullptr;
  decltype(::XGetWindowProperty)* Property = nullptr;
  decltype(::XSetErrorHandler)* SetErrorHandler = nullptr;
  decltype(::XFree)* Free = nullptr;
};

namespace {

// A window that closes between the two readings gives BadWindow, which is no reason to end.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

XWindowFocus::XWindowFocus(std::string x11) : X11Name(std::move(x11)) {}
XWindowFocus::~XWindowFocus() = default;

std::optional<pid_t> XWindowFocus::FocusedProcess() {
  if (!DisplayName(Why)) return std::nullopt;
  if (!X) {
    auto library = std::make_unique<Library>();
    if (!library->Load(X11Name, Why)) return std::nullopt;
    // The handler is process-wide and replaces Xlib's default, which ends the process on an error,
    // so it is set before this object opens its first connection.
    library->SetErrorHandler(IgnoreError);
    X = std::move(library);
  }
  const XConnection connection(X->Calls, Why);
  Display* server = connection.Server();
  if (!server) return std::nullopt;
  const std::optional<unsigned long> active =
      X->FirstItem(server, X->Root(server), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  const bool none = !active || *active == None;
  // The root's supported list is read only when the property is absent. A manager that lists it
  // there has no active window to name, which gives 0 and not a failure.
  const bool named = active || X->KeepsActiveWindow(server);
  const std::optional<unsigned long> pid =
      none ? std::nullopt : X->FirstItem(server, *active, "_NET_WM_PID", XA_CARDINAL);
  // Checked before the values are used: a broken connection can yield empty readings, which would
  // otherwise pass for a missing window manager.
  if (connection.Lost()) {
    Why = "the display " + connection.Name() + " went away";
    return std::nullopt;
  }
  if (!named) {
    Why = "no window manager on " + connection.Name() + " names the active window";
    return std::nullopt;
  }
  // ProgramFocus takes 0 as a reading to compare with the program's processes, whereas nullopt
  // sends it on to the terminal rule.
  return pid ? static_cast<pid_t>(*pid) : 0;  // no window, or one that names no process
}

}  // namespace kx::inline recorder
