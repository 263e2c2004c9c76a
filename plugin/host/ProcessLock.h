// The one lock of the process-wide state the dispatch touches: the instance
// registry, the prototype, the shared-target registry, the performance log's
// switch, the pass timers, the GL loader and the host's log callback. Every
// call of a host is made under it, so instances called from several threads
// (each with its own context) run their calls one at a time. Recursive: a
// host's log callback may call the plugin again on the same thread.
#pragma once

#include <mutex>

namespace orvo::host {
std::recursive_mutex& ProcessMutex();
}  // namespace orvo::host
