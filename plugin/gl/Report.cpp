#include "gl/Report.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

#include "platform/Platform.h"

namespace orvo::gl {
namespace {
ReportListener listener = nullptr;

// Degradations already reported, by context and text.
std::mutex reportedMutex;
std::set<std::pair<void*, std::string>>& Reported() {
  static std::set<std::pair<void*, std::string>> reported;
  return reported;
}
}  // namespace

void SetReportListener(ReportListener newListener) { listener = newListener; }

void ReportMessage(const std::string& text) {
  platform::DebuggerOutput(text);
  platform::DebuggerOutput("\n");
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (listener) listener(text.c_str());
}

void ReportDegradation(const std::string& feature, const std::string& reason) {
  const std::string text = feature + " off: " + reason;
  {
    std::lock_guard<std::mutex> lock(reportedMutex);
    if (!Reported().emplace(platform::CurrentGLContext(), text).second) return;
  }
  ReportMessage(text);
}

void ForgetDegradationsForTesting() {
  std::lock_guard<std::mutex> lock(reportedMutex);
  Reported().clear();
}

}  // namespace orvo::gl
