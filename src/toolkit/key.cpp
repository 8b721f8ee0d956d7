#include "toolkit/key.h"

#include "platform/pc.h"

namespace kx {

std::string Key::Keystroke() const {
  switch (Kind) {
    case Form::None:
      return "";
    case Form::Character:
      return std::string(1, Value);
    case Form::Extended:
      return std::string{'\0', Value};
  }
  return "";
}

Key ReadKey() { return Key::Of(ReadKeystroke()); }

}  // namespace kx
