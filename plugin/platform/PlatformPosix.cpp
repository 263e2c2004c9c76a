// Linux and other POSIX systems: the context identity is the current EGL
// context, else the current GLX context; the documents folder follows XDG.
#include "platform/Platform.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "Environment.h"
#include "platform/GLProviders.h"

namespace orvo::platform {

void* CurrentGLContext() {
  if (void* egl = CurrentEglContext()) return egl;
  return CurrentGlxContext();
}

void DebuggerOutput(const std::string&) {}

namespace {
// Reads XDG_DOCUMENTS_DIR from user-dirs.dirs ("$HOME/..." or an absolute path).
std::string XdgDocumentsFromConfig(const std::string& home) {
  std::string configHome = EnvironmentValue("XDG_CONFIG_HOME").value_or("");
  if (configHome.empty()) configHome = home + "/.config";
  std::ifstream in(configHome + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
  }
  return {};
}
}  // namespace

std::string DocumentsFolder() {
  const std::string home = EnvironmentValue("HOME").value_or("");
  if (home.empty()) return {};
  std::string docs = XdgDocumentsFromConfig(home);
  // As xdg-user-dir: the variable counts where the configuration is silent.
  if (docs.empty()) docs = EnvironmentValue("XDG_DOCUMENTS_DIR").value_or("");
  if (docs.empty() || docs.front() != '/') docs = home + "/Documents";
  while (docs.size() > 1 && docs.back() == '/') docs.pop_back();
  return docs;
}

namespace {
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool DecodeUtf8(const std::string& text, std::u16string* out) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t len = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      len = 1, cp = c;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2, cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3, cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4, cp = c & 0x07u;
    } else {
      return false;
    }
    if (i + len > text.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0u) != 0x80u) return false;
      cp = (cp << 6) | (next & 0x3Fu);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp < 0xE000))
      return false;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return true;
}
}  // namespace

std::u16string WidenPath(const std::string& path) {
  std::u16string wide;
  if (DecodeUtf8(path, &wide)) return wide;
  // POSIX has no ANSI code page: bytes that are not UTF-8 are read as Latin-1.
  wide.clear();
  for (const char c : path) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return wide;
}

const char kPathSeparator = '/';

// POSIX file names are bytes: the UTF-8 text is the name as it stands, so a
// name that is not valid UTF-8 is still found.
bool PathExists(const std::string& path) {
  struct stat status {};
  return !path.empty() && ::stat(path.c_str(), &status) == 0;
}

std::FILE* OpenForAppend(const std::string& path) {
  if (path.empty()) return nullptr;
  return std::fopen(path.c_str(), "ab");
}

}  // namespace orvo::platform
