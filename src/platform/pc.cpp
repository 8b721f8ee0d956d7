#include "platform/pc.h"

#include <cstdio>
#include <cstdlib>

#include "platform/runtime_error.h"

namespace kx::inline platform {

namespace {
platform::Machine* CurrentMachine = nullptr;
}

platform::Machine& Pc() {
  if (CurrentMachine == nullptr) {
    // A programming error, not a run-time failure: no handler could recover from it.
    std::fputs("kronalyx: no machine is set: call UsePc before drawing, reading keys or files\n",
               stderr);
    std::abort();
  }
  return *CurrentMachine;
}

void UsePc(platform::Machine& machine) { CurrentMachine = &machine; }

void EndProgram(int status) { throw ProgramEnd{status, Pc().Text.LastText()}; }

void EndProgram(int status, std::string lastLine) { throw ProgramEnd{status, std::move(lastLine)}; }

}  // namespace kx::inline platform
