// Finding a loaded module's file and folder from an address inside it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DynamicLibrary.h"
#include "ModuleLocation.h"

namespace {

int InThisProgram() { return 1; }

std::string FolderOf(const std::string& path) {
  return path.substr(0, path.find_last_of("/\\") + 1);
}

std::string FileNameOf(const std::string& path) { return path.substr(FolderOf(path).size()); }

TEST(ModuleLocation, FindsTheModuleHoldingAnAddress) {
  std::string error;
  const auto library = hostkit::DynamicLibrary::Open(HOSTKIT_NO_ENTRY_LIBRARY, &error);
  ASSERT_TRUE(library) << error;
  const void* inLibrary = library->Symbol("NotAPlugin");
  ASSERT_NE(inLibrary, nullptr);

  struct Case {
    const char* name;
    const void* address;
    std::string folder;  // with its trailing separator; empty when unknown
  };
  const std::string libraryPath = HOSTKIT_NO_ENTRY_LIBRARY;
  const Case cases[] = {
      {"a loaded library", inLibrary, FolderOf(libraryPath)},
      {"no module at all", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hostkit::ModuleFolderAt(c.address), c.folder);
  }
  // The library's own file, not the program that loaded it.
  EXPECT_EQ(FileNameOf(hostkit::ModulePathAt(inLibrary)), FileNameOf(libraryPath));
  const std::string program = hostkit::ModulePathAt(reinterpret_cast<const void*>(&InThisProgram));
  EXPECT_NE(program.find("test_hostkit"), std::string::npos) << program;
}

}  // namespace
