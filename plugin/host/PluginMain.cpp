// Exported entry points of the plugin library and its identity.
#include "FFGLInterface.h"
#include "effects/streak/KALO_Streak.h"
#include "host/Dispatch.h"
#include "host/PluginInfo.h"

namespace {
CFFGLPlugin* CreateStreak() { return new KALO_Streak(); }

const bool registered = orvo::host::RegisterPlugin(
    orvo::host::PluginIdentity{"Q7R2", "Orvo Ridevu", FF_EFFECT, 2, 1, 1, 0, "", ""},
    &CreateStreak);
}  // namespace

extern "C" FF_EXPORT FFMixed FF_CALL plugMain(FFUInt32 functionCode, FFMixed inputValue,
                                              FFInstanceID instanceID) {
  (void)registered;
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
