// Platform loader behind DynamicLibrary.
#include "DynamicLibrary.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace hostkit {

#if defined(_WIN32)

namespace {
std::string LastWindowsError() {
  // Read first, because the calls below can replace the thread's last error code.
  const DWORD code = GetLastError();
  char* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the LPSTR
  // argument, hence the cast of &text. The buffer belongs to the caller and is released with
  // LocalFree.
  FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string result = text ? text : "error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
  return result;
}
}  // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::string& path, std::string* error) {
  // The path is UTF-8; the wide loader takes any file name Windows allows.
  std::wstring wide(
      static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0)),
      L'\0');
  // Length -1 makes both calls count the terminating zero, so a converted path is never empty. An
  // empty string here means that the conversion failed, and it is reported like a failed load.
  if (!wide.empty())
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
  HMODULE module = wide.empty() ? nullptr : LoadLibraryW(wide.c_str());
  if (!module) {
    if (error) *error = "cannot load " + path + ": " + LastWindowsError();
    return nullptr;
  }
  // The constructor is private, which rules out std::make_unique.
  return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(module));
}

DynamicLibrary::~DynamicLibrary() {
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

void* DynamicLibrary::Symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

#else

// RTLD_NOW resolves the library's undefined function symbols during the load, so a missing one
// fails here with a reason and not at a later call.
std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::string& path, std::string* error) {
  // RTLD_LOCAL keeps the plugin's symbols from resolving another plugin's, as
  // hosts that load many plugins need.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror hands out its message once and then forgets it, so the pointer is kept and tested
    // instead of calling it twice.
    const char* loaderText = dlerror();
    std::string reason = loaderText ? loaderText : "unknown loader error";
    // dlerror() usually repeats the path; say it once.
    if (reason.rfind(path + ": ", 0) == 0) reason.erase(0, path.size() + 2);
    if (error) *error = "cannot load " + path + ": " + reason;
    return nullptr;
  }
  return std::unique_ptr<DynamicLibrary>(new DynamicLibrary(handle));
}

// Pointers obtained from Symbol must not be used after this.
DynamicLibrary::~DynamicLibrary() {
  if (handle_) dlclose(handle_);
}

void* DynamicLibrary::Symbol(const char* name) const {
  // Drops any older loader error, so that a dlerror after this call speaks of this lookup.
  dlerror();
  return dlsym(handle_, name);
}

#endif

}  // namespace hostkit
