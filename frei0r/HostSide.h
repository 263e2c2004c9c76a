// What the module learns about where it runs: the folder it was loaded from,
// which library called it, and the process environment it sets for the plugin.
#pragma once

#include <optional>
#include <string>

namespace orvo::frei0r {

// The folder holding this module, with a trailing separator.
std::string ModuleFolder();

// The file name (no folder) of the loaded module that holds `address`; empty
// when unknown.
std::string ModuleNameAt(const void* address);

// True when the caller at `address` is FFmpeg's frei0r filter: in its filter
// library, or in a program named ffmpeg/ffplay with the library linked in
// statically. That filter passes the frame time in milliseconds, not the
// seconds the frei0r API names, and stops on a failed f0r_construct.
bool CallerIsFfmpegFilter(const void* address);

// True when the caller at `address` is GStreamer's frei0r element
// (libgstfrei0r.so, gstfrei0r.dll).
bool CallerIsGstreamerElement(const void* address);

// The caller at `address` lies in the program itself (not a shared library):
// a statically linked host.
bool CallerIsProgram(const void* address);

// Sets `name` unless it is set already.
void SetEnvironmentDefault(const char* name, const char* value);

}  // namespace orvo::frei0r
