#include "dialogs/app_state.h"

namespace kx {

AppState& App() {
  static AppState state;
  return state;
}

}  // namespace kx
