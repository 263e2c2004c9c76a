// Small edits of GLSL text shared by every place that switches blocks of a
// program on or off with #define lines.
#pragma once

#include <string>

namespace orvo::gl {

// "#define NAME 1\n" when on, else "#define NAME 0\n".
std::string SwitchLine(const char* name, bool on);

// The text with `defines` inserted after its first line, the version line,
// which must stay first; a text of one line without its end comes back as it was.
std::string WithDefinesAfterVersion(const std::string& text, const std::string& defines);

}  // namespace orvo::gl
