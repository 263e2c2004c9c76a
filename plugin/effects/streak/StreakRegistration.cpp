// The identity of the plugin library and the factory of its one effect,
// registered when the library is loaded.
#include "FFGLInterface.h"
#include "effects/streak/KALO_Streak.h"
#include "host/PluginInfo.h"

namespace {
CFFGLPlugin* CreateStreak() { return new KALO_Streak(); }

[[maybe_unused]] const bool registered = orvo::host::RegisterPlugin(
    orvo::host::PluginIdentity{"Q7R2", "Orvo Ridevu", FF_EFFECT, 2, 1, 1, 0, "", ""},
    &CreateStreak);
}  // namespace
