/*
 * Builds the process-wide mutex on first use, in a function-local static.
 */
#include "host/ProcessLock.h"

namespace orvo::host {

std::recursive_mutex& ProcessMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace orvo::host
