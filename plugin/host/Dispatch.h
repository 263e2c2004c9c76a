// The plugin's answer to every function code a host sends through plugMain.
#pragma once

#include "FFGLInterface.h"

namespace orvo::host {
FFMixed Dispatch(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID);
}  // namespace orvo::host
