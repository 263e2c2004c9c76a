#include "gl/Report.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>

#include "gl/ContextObjects.h"
#include "platform/Platform.h"

namespace orvo::gl {
namespace {
ReportListener listener = nullptr;

// Degradations already reported, by context, its generation and text.
using ReportKey = std::tuple<void*, std::uint64_t, std::string>;
std::mutex reportedMutex;
std::set<ReportKey>& Reported() {
  static std::set<ReportKey> reported;
  return reported;
}
}  // namespace

void SetReportListener(ReportListener newListener) { listener = newListener; }

bool ReportToHost(const std::string& text) {
  if (!listener) return false;
  listener(text.c_str());
  return true;
}

void ReportMessage(const std::string& text) {
  platform::DebuggerOutput(text);
  platform::DebuggerOutput("\n");
  // A host with a log function gets the line there and nowhere else: its
  // standard output may carry video.
  if (ReportToHost(text)) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void ReportDegradation(const std::string& feature, const std::string& reason) {
  const std::string text = feature + " off: " + reason;
  {
    std::lock_guard<std::mutex> lock(reportedMutex);
    if (!Reported().emplace(platform::CurrentGLContext(), CurrentContextGeneration(), text).second)
      return;
  }
  ReportMessage(text);
}

void ForgetDegradationsForTesting() {
  std::lock_guard<std::mutex> lock(reportedMutex);
  Reported().clear();
}

}  // namespace orvo::gl
