// Windows: the context identity is wglGetCurrentContext, diagnostics go to the
// debugger, the documents folder comes from the shell (loaded at run time).
#include "platform/Platform.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdlib>

namespace orvo::platform {
namespace {
// Converts in two passes: the first call only measures, the second fills. The length is passed
// explicitly, so no terminator is counted; a lone U+00E9 gives n = 2. Empty text gives n = 0 and
// an empty string. The cast relies on wchar_t being 16 bits on Windows.
std::string Utf16ToUtf8(const std::u16string& text) {
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(text.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}
}  // namespace

void* CurrentGLContext() { return reinterpret_cast<void*>(wglGetCurrentContext()); }

void DebuggerOutput(const std::string& text) { OutputDebugStringA(text.c_str()); }

std::string DocumentsFolder() {
  using GetFolderPathFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
  HMODULE shell = LoadLibraryW(L"shell32.dll");
  if (!shell) return {};
  std::string result;
  const auto getFolderPath = reinterpret_cast<GetFolderPathFn>(
      reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathW")));
  wchar_t path[MAX_PATH] = {};
  constexpr int kCsidlPersonal = 0x0005;
  // Anything but S_OK leaves the result empty, including S_FALSE for a folder that does not exist.
  if (getFolderPath && getFolderPath(nullptr, kCsidlPersonal, nullptr, 0, path) == S_OK)
    result = Utf16ToUtf8(reinterpret_cast<const char16_t*>(path));
  // The path is already copied into result, so nothing refers to the library any more.
  FreeLibrary(shell);
  return result;
}

// The strict UTF-8 pass both validates and measures. Bytes C3 A9 become one unit, while a lone E9
// is rejected and measured again in the ANSI code page.
std::u16string WidenPath(const std::string& path) {
  if (path.empty()) return {};
  const int size = static_cast<int>(path.size());
  UINT codePage = CP_UTF8;
  int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
  if (n <= 0) {
    codePage = CP_ACP;
    n = MultiByteToWideChar(codePage, 0, path.data(), size, nullptr, 0);
    if (n <= 0) return {};
  }
  std::u16string out(static_cast<std::size_t>(n), u'\0');
  // Uses the code page and flags that produced n, so the output fits the buffer exactly.
  MultiByteToWideChar(codePage, codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0, path.data(), size,
                      reinterpret_cast<wchar_t*>(out.data()), n);
  return out;
}

const char kPathSeparator = '\\';

// The attribute query, unlike the C run-time's stat, also finds a folder
// written with a trailing separator.
bool PathExists(const std::string& path) {
  const std::u16string wide = WidenPath(path);
  // Empty here means an empty path or a failed conversion; neither is looked up.
  if (wide.empty()) return false;
  return GetFileAttributesW(reinterpret_cast<const wchar_t*>(wide.c_str())) !=
         INVALID_FILE_ATTRIBUTES;
}

// The caller owns the returned stream and must close it.
std::FILE* OpenForAppend(const std::string& path) {
  const std::u16string wide = WidenPath(path);
  if (wide.empty()) return nullptr;
  return _wfopen(reinterpret_cast<const wchar_t*>(wide.c_str()), L"ab");
}

}  // namespace orvo::platform
