#pragma once
// Environment variables as a test sets them, put back as they were when it ends.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kx::testing {

class ScopedEnvironment {
 public:
  // Each value nullopt unsets its variable.
  using Values = std::vector<std::pair<std::string, std::optional<std::string>>>;

  explicit ScopedEnvironment(const Values& values = {}) {
    for (const auto& [name, value] : values) Set(name, value);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    for (auto it = Saved.rbegin(); it != Saved.rend(); ++it) Put(it->first, it->second);
  }

  // Sets the variable (nullopt: unsets it); what it was before the first of these comes back.
  void Set(const std::string& name, const std::optional<std::string>& value) {
    bool saved = false;
    for (const auto& entry : Saved) saved = saved || entry.first == name;
    if (!saved) {
      const char* old = std::getenv(name.c_str());
      Saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    Put(name, value);
  }

 private:
  static void Put(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }

  Values Saved;
};

}  // namespace kx::testing
