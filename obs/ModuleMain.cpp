// The OBS module's entry points: registers the filter, unloads the plugin.
#include <obs-module.h>

#include "PluginSource.h"
#include "RidevuFilter.h"

OBS_DECLARE_MODULE()

MODULE_EXPORT const char* obs_module_name(void) { return "Orvo Ridevu"; }

MODULE_EXPORT const char* obs_module_description(void) {
  return "The Orvo Ridevu effect (light streaks, inertia, debris) as a video filter.";
}

bool obs_module_load(void) {
  orvo::obs::RegisterRidevuFilter();
  return true;
}

void obs_module_unload(void) { orvo::obs::ReleaseSharedPlugin(); }
