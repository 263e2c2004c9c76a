/*
 * Stores the host's log callback and installs or removes the report listener along with it, so
 * reports are forwarded only while a callback is set.
 */
#include "host/HostLog.h"

#include "gl/Report.h"
#include "host/ProcessLock.h"

namespace orvo::host {
namespace {
PFNLog logCallback = nullptr;

void ForwardToHost(const char* text) {
  if (logCallback) logCallback(text);
}
}  // namespace

void StoreLogCallback(PFNLog callback) {
  std::lock_guard<std::recursive_mutex> lock(ProcessMutex());
  logCallback = callback;
  gl::SetReportListener(callback ? &ForwardToHost : nullptr);
}

PFNLog StoredLogCallback() { return logCallback; }

}  // namespace orvo::host
