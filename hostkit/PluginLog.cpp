// Routing plugin log lines: per-thread collections, else one process handler.
#include "PluginLog.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace hostkit {
namespace {

thread_local PluginLineCollector* tCollector = nullptr;

std::mutex& HandlerMutex() {
  static std::mutex mutex;
  return mutex;
}

PluginLogHandler& Handler() {
  static PluginLogHandler handler;
  return handler;
}

void WriteToStandardError(const std::string& line) {
  std::fprintf(stderr, "plugin: %s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

void FF_CALL ReceivePluginLine(const char* text) {
  const std::string line = text ? text : "";
  if (tCollector) {
    tCollector->lines_.push_back(line);
    return;
  }
  EmitPluginLine(line);
}

PluginLogHandler SetPluginLogHandler(PluginLogHandler handler) {
  std::lock_guard<std::mutex> lock(HandlerMutex());
  return std::exchange(Handler(), std::move(handler));
}

void EmitPluginLine(const std::string& line) {
  PluginLogHandler handler;
  {
    std::lock_guard<std::mutex> lock(HandlerMutex());
    handler = Handler();
  }
  // Called outside the lock: a handler may log through this library again.
  if (handler)
    handler(line);
  else
    WriteToStandardError(line);
}

PluginLineCollector::PluginLineCollector() : outer_(tCollector) { tCollector = this; }

PluginLineCollector::~PluginLineCollector() { Finish(); }

std::vector<std::string> PluginLineCollector::Finish() {
  if (open_) {
    open_ = false;
    // Collectors close in the reverse order of opening (they live on the stack).
    if (tCollector == this) tCollector = outer_;
  }
  return std::move(lines_);
}

}  // namespace hostkit
