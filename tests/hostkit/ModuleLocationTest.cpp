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

  // The library's own file, not the program that loaded it; its folder is
  // that file's (Windows names it with its own separators).
  const std::string libraryPath = HOSTKIT_NO_ENTRY_LIBRARY;
  const std::string path = hostkit::ModulePathAt(inLibrary);
  EXPECT_EQ(FileNameOf(path), FileNameOf(libraryPath));
  EXPECT_EQ(hostkit::ModuleFolderAt(inLibrary) + FileNameOf(libraryPath), path);
  // No module at all.
  EXPECT_EQ(hostkit::ModulePathAt(nullptr), "");
  EXPECT_EQ(hostkit::ModuleFolderAt(nullptr), "");
  // An address in the program itself: the program's file.
  const std::string program = hostkit::ModulePathAt(reinterpret_cast<const void*>(&InThisProgram));
  EXPECT_NE(program.find("test_hostkit"), std::string::npos) << program;
}

}  // namespace
