#include "dialogs/app_state.h"

namespace kx::inline dialogs {

AppState& App() {
  static AppState state;
  return state;
}

}  // namespace kx::inline dialogs
