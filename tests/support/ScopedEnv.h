// Sets or clears environment variables for a scope and puts the previous
// values back on exit.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace orvo::test {

class ScopedEnv {
 public:
  ScopedEnv() = default;
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value)
        Put(name, value->c_str());
      else
        Remove(name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void Set(const std::string& name, const std::string& value) {
    Save(name);
    Put(name, value.c_str());
  }
  void Clear(const std::string& name) {
    Save(name);
    Remove(name);
  }

 private:
#if defined(_WIN32)
  // The C run-time passes these on to the process environment, which is what
  // the plugin reads. An empty value removes the variable there.
  static void Put(const std::string& name, const char* value) { _putenv_s(name.c_str(), value); }
  static void Remove(const std::string& name) { _putenv_s(name.c_str(), ""); }
#else
  static void Put(const std::string& name, const char* value) { ::setenv(name.c_str(), value, 1); }
  static void Remove(const std::string& name) { ::unsetenv(name.c_str()); }
#endif
  void Save(const std::string& name) {
    if (saved_.count(name)) return;
    const char* value = std::getenv(name.c_str());
    saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace orvo::test
