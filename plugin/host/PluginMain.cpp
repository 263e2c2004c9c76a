// Exported entry points of the plugin library.
#include "FFGLInterface.h"

extern "C" FF_EXPORT FFMixed FF_CALL plugMain(FFUInt32, FFMixed, FFInstanceID) {
  FFMixed r;
  r.PointerValue = nullptr;
  r.UIntValue = FF_FAIL;
  return r;
}
extern "C" FF_EXPORT void FF_CALL SetLogCallback(PFNLog) {}
