#pragma once
// How a printout on LPT1 ended: every printout is a job of its own for the printer.

namespace kx::inline platform {

enum class PrintoutEnd {
  Completed,  // the last byte was printed: the job is handed on whole
  GivenUp,    // the user gave the printout up: it ends with what was printed
};

}  // namespace kx::inline platform
