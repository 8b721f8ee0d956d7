#pragma once
// The X server's idle time, from its screen saver extension, where DISPLAY names a server:
// the time since the last input of any kind (keys, pointer) to the whole display, in
// milliseconds. The X libraries are loaded when first needed, so the recorder needs none of
// them installed to run.

#include <memory>
#include <string>

#include "recorder/activity/activity_source.h"

namespace kx {

class XScreensaverActivity : public ActivitySource {
 public:
  XScreensaverActivity();
  ~XScreensaverActivity() override;
  std::optional<std::time_t> LastActivity(std::time_t now) override;
  std::string Missing() const override { return "X: " + Why; }

 private:
  struct Library;
  std::unique_ptr<Library> X;
  std::string Why;
};

}  // namespace kx
