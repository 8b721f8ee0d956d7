#pragma once
// The focused window under X, as the window manager names it: the root window's
// _NET_ACTIVE_WINDOW, and that window's _NET_WM_PID. libX11 is loaded when first needed, so
// the recorder needs no X library installed to run.

#include <memory>
#include <string>

#include "recorder/activity/program_focus.h"

namespace kx::inline recorder {

class XWindowFocus : public WindowFocusSource {
 public:
  // The library by its soname; a test names one that does not exist.
  explicit XWindowFocus(std::string x11 = "libX11.so.6");
  ~XWindowFocus() override;
  std::optional<pid_t> FocusedProcess() override;
  std::string Missing() const override { return "X: " + Why; }

 private:
  struct Library;
  std::string X11Name;
  std::unique_ptr<Library> X;
  std::string Why;
};

}  // namespace kx::inline recorder
