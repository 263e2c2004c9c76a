// The host's log function, given through SetLogCallback: shader diagnostics
// and degradation lines go to it and the debugger output; standard output
// gets them only while the host has given none.
#pragma once

#include "FFGLInterface.h"

namespace orvo::host {
void StoreLogCallback(PFNLog callback);
PFNLog StoredLogCallback();
}  // namespace orvo::host
