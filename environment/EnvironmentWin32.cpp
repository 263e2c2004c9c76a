// Windows keeps the environment in UTF-16: read it wide and give it back as
// UTF-8, so that folders with any characters survive.
#include "Environment.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace orvo {
namespace {
std::wstring Widened(const char* text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (n <= 1) return {};
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

std::string Narrowed(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}
}  // namespace

std::optional<std::string> EnvironmentValue(const char* name) {
  const std::wstring wideName = Widened(name);
  SetLastError(ERROR_SUCCESS);
  DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value;
  // The answer is the size needed when the value grew since the last ask.
  for (;;) {
    value.assign(size, L'\0');
    const DWORD written = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    if (written < size) {
      value.resize(written);
      return Narrowed(value);
    }
    size = written;
  }
}

}  // namespace orvo
