// The few things the plugin asks of the operating system, behind one small
// interface: the identity of the current GL context, the debugger output
// channel, the documents folder and path conversion (the environment is read
// through environment/Environment.h).
#pragma once

#include <cstdio>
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

// A path as the file APIs take it: UTF-8 checked strictly, and text that is
// not valid UTF-8 read in the system's ANSI code page instead (Latin-1 where
// there is none); empty gives empty.
std::u16string WidenPath(const std::string& path);

// The separator that joins folder names in a path.
extern const char kPathSeparator;

// Whether a file or folder exists at the UTF-8 path (a status query).
bool PathExists(const std::string& path);

// Opens the file at the UTF-8 path for appending in binary mode; null when it
// cannot be opened. Never creates a folder.
std::FILE* OpenForAppend(const std::string& path);

}  // namespace orvo::platform
