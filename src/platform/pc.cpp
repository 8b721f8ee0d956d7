#include "platform/pc.h"

#include "platform/runtime_error.h"

namespace kx::inline platform {

void Pc::EndProgram(int status) { throw ProgramEnd{status, Machine.Text.LastText()}; }

void EndProgram(int status, std::string lastLine) { throw ProgramEnd{status, std::move(lastLine)}; }

}  // namespace kx::inline platform
