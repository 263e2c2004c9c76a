// Windows: the C++ run-time is linked into the DLL, and its emergency
// exception pool (about 74 kB, taken when the DLL loads) is never given back
// on its own. Hosts load and unload every plugin while they scan, so the pool
// is handed back when the host unloads the library.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace __gnu_cxx {
void __freeres();  // libstdc++: frees the emergency exception pool
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // reserved is null for FreeLibrary; at process exit nothing needs freeing.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) __gnu_cxx::__freeres();
  return TRUE;
}
