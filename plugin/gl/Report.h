// Diagnostics of the GL layer: the debugger output and standard output, never the host.
#pragma once
#include <string>

namespace orvo::gl {
void ReportMessage(const std::string& text);
}
