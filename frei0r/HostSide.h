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

// FFmpeg's frei0r filter passes the frame time in milliseconds, not the
// seconds the frei0r API names. True when the caller at `address` is FFmpeg's
// filter library (or a program with it linked in).
bool CallerPassesMilliseconds(const void* address);

std::optional<std::string> EnvironmentValue(const char* name);
// Sets `name` unless it is set already.
void SetEnvironmentDefault(const char* name, const char* value);

}  // namespace orvo::frei0r
