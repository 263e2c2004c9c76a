// Diagnostics of the GL layer: the debugger output, and the listener the host
// layer installs when the host gave a log function, else standard output.
#pragma once
#include <string>

namespace orvo::gl {
using ReportListener = void (*)(const char* text);
// Null removes the listener.
void SetReportListener(ReportListener listener);
void ReportMessage(const std::string& text);
// Only to the host's log function; false when the host gave none.
bool ReportToHost(const std::string& text);

// A feature that switched itself off, or fell back to a lesser form: one line
// "<feature> off: <reason>", reported once per GL context for each feature and
// reason, so that a VJ can learn why the feature vanished without a line per
// frame. A context counts anew once its last instance has left it (see
// CurrentContextGeneration), as its programs and failures are forgotten then.
void ReportDegradation(const std::string& feature, const std::string& reason);
// Tests: forgets which degradations were reported.
void ForgetDegradationsForTesting();
}  // namespace orvo::gl
