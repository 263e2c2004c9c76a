/*
 * Turns the platform's documents folder and three environment variables into one ordered folder
 * list, handed out by reference from a static, with the documents answer cached apart so that
 * rebuilding an empty list reads the environment again but not the platform.
 */
#include "fx/diagnostics/DataFolders.h"

#include <optional>

#include "Environment.h"
#include "platform/Platform.h"

namespace orvo::fx {
namespace {

std::optional<std::string>& DocumentsCache() {
  static std::optional<std::string> documents;
  return documents;
}

std::vector<std::string>& FolderList() {
  static std::vector<std::string> folders;
  return folders;
}

// Adds a separator only where the base lacks one: with '\' as separator, D:\Docs and OrvoFX/ give
// D:\Docs\OrvoFX\.
std::string Joined(std::string base, const char* tail) {
  const char sep = platform::kPathSeparator;
  if (base.empty() || base.back() != sep) base.push_back(sep);
  for (const char* c = tail; *c; ++c) base.push_back(*c == '/' ? sep : *c);
  return base;
}

}  // namespace

const std::vector<std::string>& DataFolders() {
  std::vector<std::string>& folders = FolderList();
  if (!folders.empty()) return folders;
  std::optional<std::string>& documents = DocumentsCache();
  if (!documents) documents = platform::DocumentsFolder();
  if (!documents->empty()) folders.push_back(Joined(*documents, "OrvoFX/"));
  for (const char* variable : {"OneDrive", "USERPROFILE", "PUBLIC"}) {
    if (const auto value = EnvironmentValue(variable))
      folders.push_back(Joined(*value, "Documents/OrvoFX/"));
  }
  return folders;
}

void ResetDataFoldersForTesting() {
  DocumentsCache().reset();
  FolderList().clear();
}

}  // namespace orvo::fx
