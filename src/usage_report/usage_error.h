#pragma once
// A command line the report command cannot run: the message names what is wrong.

#include <stdexcept>

namespace kx::usage_report {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kx::usage_report
