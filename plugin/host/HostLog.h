// The host's log function, given through SetLogCallback: shader diagnostics
// are passed to it as well as to the debugger output and standard output.
#pragma once

#include "FFGLInterface.h"

namespace orvo::host {
void StoreLogCallback(PFNLog callback);
PFNLog StoredLogCallback();
}  // namespace orvo::host
