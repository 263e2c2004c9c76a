// Exported entry points of the plugin library. The effect that the library
// carries registers its identity and factory in a source file of its own,
// linked into the same module.
#include "FFGLInterface.h"
#include "host/Dispatch.h"
#include "host/HostLog.h"

extern "C" FF_EXPORT FFMixed FF_CALL plugMain(FFUInt32 functionCode, FFMixed inputValue,
                                              FFInstanceID instanceID) {
  // Nothing may leave the library as an exception (out of memory included).
  try {
    return orvo::host::Dispatch(functionCode, inputValue, instanceID);
  } catch (...) {
    FFMixed failure;
    failure.PointerValue = nullptr;
    failure.UIntValue = FF_FAIL;
    return failure;
  }
}

extern "C" FF_EXPORT void FF_CALL SetLogCallback(PFNLog callback) {
  orvo::host::StoreLogCallback(callback);
}
