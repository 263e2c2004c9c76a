// The few things the plugin asks of the operating system, behind one small
// interface: the identity of the current GL context, the debugger output
// channel, the documents folder, environment access and path conversion.
#pragma once

#include <optional>
#include <string>

namespace orvo::platform {

// Identity of the GL context current on this thread, or null when none is.
// Equal for the same context, different for different ones.
void* CurrentGLContext();

// Sends text to the debugger's output channel (Windows); nothing elsewhere.
void DebuggerOutput(const std::string& text);

// The user's documents folder without a trailing separator; empty when unknown.
std::string DocumentsFolder();

// The value of an environment variable; empty optional when it is not set
// (a variable set to the empty text is set).
std::optional<std::string> GetEnv(const char* name);

// UTF-8 <-> UTF-16 conversion of paths (Windows file APIs speak UTF-16).
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);

}  // namespace orvo::platform
