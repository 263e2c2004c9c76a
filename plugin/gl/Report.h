// Diagnostics of the GL layer: the debugger output and standard output, and
// the listener the host layer installs when the host gave a log function.
#pragma once
#include <string>

namespace orvo::gl {
using ReportListener = void (*)(const char* text);
// Null removes the listener.
void SetReportListener(ReportListener listener);
void ReportMessage(const std::string& text);
}  // namespace orvo::gl
