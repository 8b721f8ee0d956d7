#pragma once
// The X server's idle time, from its screen saver extension, where DISPLAY names a server:
// the time since the last input of any kind (keys, pointer) to the whole display, in
// milliseconds. The X libraries are loaded when first needed, so the recorder needs none of
// them installed to run.

#include <memory>
#include <string>

#include "recorder/activity/activity_source.h"

namespace kx::inline recorder {

class XScreensaverActivity : public ActivitySource {
 public:
  // The libraries by their sonames; a test names ones that do not exist.
  explicit XScreensaverActivity(std::string x11 = "libX11.so.6", std::string xss = "libXss.so.1");
  ~XScreensaverActivity() override;
  std::optional<std::time_t> LastActivity(std::time_t now) override;
  std::string Missing() const override { return "X: " + Why; }

 private:
  struct Library;
  std::string X11Name, XssName;
  std::unique_ptr<Library> X;
  std::string Why;
};

}  // namespace kx::inline recorder
