// The Windows module as hosts see it: its export table holds exactly the two
// undecorated entry points, and it imports only DLLs that Windows ships (the
// C++ run-time, libgcc and winpthread are linked in).
#if defined(_WIN32)
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "support/PluginFixture.h"

namespace orvo::test {
namespace {

// Reads the export and import tables of the plugin from its image in memory, not from the file.
// PluginModule makes sure that the library is loaded and finds its handle by file name; Directory
// goes from that handle through the PE headers to one table entry. The two collectors add the
// relative addresses found there to the module's base and return sets of names, which the tests
// compare with what is allowed.
HMODULE PluginModule() {
  Plugin();  // loaded for the process
  const std::string path = ORVO_PLUGIN_PATH;
  const std::string name = path.substr(path.find_last_of("/\\") + 1);
  return GetModuleHandleA(name.c_str());
}

// A module handle is the address where the image is mapped, and e_lfanew is the offset from there
// to the NT headers. The cast to the 64-bit header layout makes this right for 64-bit modules
// only.
const IMAGE_DATA_DIRECTORY& Directory(HMODULE module, int entry) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  return nt->OptionalHeader.DataDirectory[entry];
}

std::set<std::string> ExportedNames(HMODULE module) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const IMAGE_DATA_DIRECTORY& dir = Directory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
  std::set<std::string> names;
  // With no export table the address is meaningless and must not be followed.
  if (dir.Size == 0) return names;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  const auto* nameRvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    names.insert(reinterpret_cast<const char*>(base + nameRvas[i]));
  // A function exported by ordinal alone has no entry among the names. With 3 functions and 2
  // names the marker joins the set, and the exact comparison in the test fails.
  if (exports->NumberOfFunctions != exports->NumberOfNames) names.insert("(unnamed ordinals)");
  return names;
}

std::set<std::string> ImportedLibraries(HMODULE module) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const IMAGE_DATA_DIRECTORY& dir = Directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
  std::set<std::string> names;
  // The descriptor array carries no count: an entry with a zero Name ends it. Size is tested
  // first, so nothing is read when there is no import table.
  for (const auto* entry =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
       dir.Size != 0 && entry->Name != 0; ++entry) {
    std::string name = reinterpret_cast<const char*>(base + entry->Name);
    // DLL names ignore case, so they are lowered before being compared. The unsigned char
    // parameter keeps bytes above 127 from reaching tolower as negative numbers.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    names.insert(name);
  }
  return names;
}

TEST(ModuleTables, ExportsExactlyTheTwoEntryPointsUndecorated) {
  HMODULE module = PluginModule();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(ExportedNames(module), (std::set<std::string>{"SetLogCallback", "plugMain"}));
  EXPECT_NE(GetProcAddress(module, "plugMain"), nullptr);
}

TEST(ModuleTables, ImportsOnlyLibrariesWindowsShips) {
  HMODULE module = PluginModule();
  ASSERT_NE(module, nullptr);
  const std::set<std::string> system = {"kernel32.dll", "user32.dll", "gdi32.dll",
                                        "opengl32.dll", "msvcrt.dll", "advapi32.dll",
                                        "ucrtbase.dll", "shell32.dll"};
  const std::set<std::string> imported = ImportedLibraries(module);
  // Also shows that the table was really read, as the loop below would pass on an empty set.
  EXPECT_TRUE(imported.count("opengl32.dll"));
  for (const std::string& name : imported)
    EXPECT_TRUE(system.count(name) || name.rfind("api-ms-win-crt-", 0) == 0)
        << name << " is not a Windows system library";
  // The list above accepts shell32.dll, so its absence from the load-time imports needs a check of
  // its own.
  EXPECT_FALSE(imported.count("shell32.dll")) << "the shell is loaded only when asked";
}

}  // namespace
}  // namespace orvo::test
#endif
