// Opens a shared library and finds symbols in it: dlopen on POSIX systems,
// LoadLibrary on Windows, behind one small interface.
#pragma once

#include <memory>
#include <string>

namespace hostkit {

class DynamicLibrary {
 public:
  // Null with the loader's own reason in *error when the file cannot be loaded.
  static std::unique_ptr<DynamicLibrary> Open(const std::string& path, std::string* error);
  ~DynamicLibrary();
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Null when the library does not export the name.
  void* Symbol(const char* name) const;

 private:
  explicit DynamicLibrary(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;
};

}  // namespace hostkit
