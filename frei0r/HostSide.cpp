#include "HostSide.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace orvo::frei0r {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

#if defined(_WIN32)
std::string ModulePathAt(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCSTR>(address), &module))
    return {};
  char path[MAX_PATH * 4] = {};
  const DWORD n = GetModuleFileNameA(module, path, sizeof path);
  return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
}
#else
std::string ModulePathAt(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  return info.dli_fname;
}
#endif

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

}  // namespace

std::string ModuleFolder() {
  const std::string path = ModulePathAt(reinterpret_cast<const void*>(&ModuleFolder));
  const std::size_t slash = LastSeparator(path);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ModuleNameAt(const void* address) {
  const std::string path = ModulePathAt(address);
  const std::size_t slash = LastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool CallerPassesMilliseconds(const void* address) {
  const std::string name = Lower(ModuleNameAt(address));
  // libavfilter.so.N, avfilter-N.dll, or a program built with it statically.
  return name.find("avfilter") != std::string::npos || name.rfind("ffmpeg", 0) == 0 ||
         name.rfind("ffplay", 0) == 0;
}

std::optional<std::string> EnvironmentValue(const char* name) {
#if defined(_WIN32)
  const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::string value(size, '\0');
  const DWORD written = GetEnvironmentVariableA(name, value.data(), size);
  value.resize(written < size ? written : 0);
  return value;
#else
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
#endif
}

void SetEnvironmentDefault(const char* name, const char* value) {
  if (EnvironmentValue(name)) return;
#if defined(_WIN32)
  SetEnvironmentVariableA(name, value);
  _putenv_s(name, value);
#else
  ::setenv(name, value, 0);
#endif
}

}  // namespace orvo::frei0r
