/*
 * Asks the operating system's loader which module covers an address, then cuts the file name down
 * to its folder. An empty string stands for failure and passes through both steps.
 */
#include "ModuleLocation.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace hostkit {

#if defined(_WIN32)
std::string ModulePathAt(const void* address) {
  // A null address would name the program itself.
  if (!address) return {};
  HMODULE module = nullptr;
  // The unchanged-refcount flag only borrows the handle, so there is nothing to free afterwards.
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCSTR>(address), &module))
    return {};
  char path[MAX_PATH * 4] = {};
  const DWORD n = GetModuleFileNameA(module, path, sizeof path);
  // A length equal to the buffer size means the path was cut short, so it counts as unknown.
  return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
}
#else
std::string ModulePathAt(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  return info.dli_fname;
}
#endif

std::string ModuleFolderAt(const void* address) {
  const std::string path = ModulePathAt(address);
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace hostkit
