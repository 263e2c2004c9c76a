#include "gl/Report.h"

#include <cstdio>

#include "platform/Platform.h"

namespace orvo::gl {
namespace {
ReportListener listener = nullptr;
}

void SetReportListener(ReportListener newListener) { listener = newListener; }

void ReportMessage(const std::string& text) {
  platform::DebuggerOutput(text);
  platform::DebuggerOutput("\n");
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (listener) listener(text.c_str());
}

}  // namespace orvo::gl
