/*
 * Builds #define lines and splices them in right behind the first line end, working on a copy of
 * the caller's text.
 */
#include "gl/ShaderText.h"

namespace orvo::gl {

std::string SwitchLine(const char* name, bool on) {
  return std::string("#define ") + name + (on ? " 1\n" : " 0\n");
}

std::string WithDefinesAfterVersion(const std::string& text, const std::string& defines) {
  const std::size_t lineEnd = text.find('\n');
  if (lineEnd == std::string::npos) return text;
  std::string result = text;
  result.insert(lineEnd + 1, defines);
  return result;
}

}  // namespace orvo::gl
