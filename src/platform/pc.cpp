#include "platform/pc.h"

#include "platform/runtime_error.h"

namespace kx {

namespace {
platform::Machine* CurrentMachine = nullptr;
}

platform::Machine& Pc() { return *CurrentMachine; }

void UsePc(platform::Machine& machine) { CurrentMachine = &machine; }

void EndProgram(int status) { throw ProgramEnd{status, Pc().Text.LastText()}; }

void EndProgram(int status, std::string lastLine) {
  throw ProgramEnd{status, std::move(lastLine)};
}

}  // namespace kx
