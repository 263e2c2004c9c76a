/*
 * Turns a code address into an answer about the caller: the file name of the module holding it, or
 * whether it lies in the main executable. The host checks compare lower-cased file names, so a
 * renamed library or program is no longer recognised. A failed lookup of the program's path gives
 * an empty name, which matches no host. Nothing is kept between calls.
 */
#include "HostSide.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "EffectPlugin.h"
#include "ModuleLocation.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#endif

namespace orvo::frei0r {
namespace {

std::string Lower(std::string text) {
  // tolower is undefined for negative values, so each byte passes through unsigned char first.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

std::string BaseName(const std::string& path) {
  const std::size_t slash = LastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The program's own file. A statically linked program's addresses resolve
// to an empty name or to its argv[0] rather than this.
std::string ProgramPath() {
#if defined(_WIN32)
  char path[MAX_PATH * 4] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  // On truncation the call returns the full buffer size, so that length is refused along with 0.
  return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
#else
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink writes no terminating zero; the returned length alone bounds the string.
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
#endif
}

#if defined(_WIN32)
bool InProgram(const void* address) {
  HMODULE module = nullptr;
  // The unchanged-refcount flag means no FreeLibrary is owed for this handle.
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCSTR>(address), &module))
    return false;
  return module == GetModuleHandleA(nullptr);
}
#else
bool InProgram(const void* address) {
  // The first object dl_iterate_phdr reports is the program itself.
  struct Query {
    std::uintptr_t address;
    bool inside;
  } query{reinterpret_cast<std::uintptr_t>(address), false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) -> int {
        auto* q = static_cast<Query*>(data);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& segment = info->dlpi_phdr[i];
          if (segment.p_type != PT_LOAD) continue;
          // Segment addresses are relative to the load base: base 0x5000, p_vaddr 0x1000 and
          // p_memsz 0x200 cover 0x6000 up to, but not including, 0x6200.
          const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
          if (q->address >= begin && q->address < begin + segment.p_memsz) q->inside = true;
        }
        return 1;  // the program only
      },
      &query);
  return query.inside;
}
#endif

}  // namespace

std::string ModuleFolder() {
  // This module's own function: the exports map keeps it out of reach of others.
  return hostkit::ModuleFolderAt(reinterpret_cast<const void*>(&ModuleFolder));
}

std::string ModuleNameAt(const void* address) {
  const std::string path = hostkit::ModulePathAt(address);
  const std::size_t slash = LastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool CallerIsProgram(const void* address) { return InProgram(address); }

bool CallerIsFfmpegFilter(const void* address) {
  const std::string library = Lower(ModuleNameAt(address));
  if (library.find("avfilter") != std::string::npos)
    return true;  // libavfilter.so.N, avfilter-N.dll
  // The program's name counts only for calls from its own code, not from a shared library it has
  // loaded.
  if (!InProgram(address)) return false;
  const std::string program = Lower(BaseName(ProgramPath()));
  // rfind at position 0 tests the start only: "ffmpeg.exe" matches, "myffmpeg" does not.
  return program.rfind("ffmpeg", 0) == 0 || program.rfind("ffplay", 0) == 0;
}

bool CallerIsGstreamerElement(const void* address) {
  return Lower(ModuleNameAt(address)).find("gstfrei0r") != std::string::npos;
}

void SetEnvironmentDefault(const char* name, const char* value) {
  if (hostkit::EnvironmentValue(name)) return;
#if defined(_WIN32)
  // Sets both the process environment and this C runtime's copy, so GetEnvironmentVariable and
  // getenv agree.
  SetEnvironmentVariableA(name, value);
  _putenv_s(name, value);
#else
  ::setenv(name, value, 0);
#endif
}

}  // namespace orvo::frei0r
