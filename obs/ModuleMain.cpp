// The OBS module's entry points: registers the filter and routes the
// plugin's log into OBS's; lets go of the plugin.
#include <obs-module.h>

#include "PluginLog.h"
#include "PluginSource.h"
#include "RidevuFilter.h"

OBS_DECLARE_MODULE()

MODULE_EXPORT const char* obs_module_name(void) { return "Orvo Ridevu"; }

MODULE_EXPORT const char* obs_module_description(void) {
  return "The Orvo Ridevu effect (light streaks, inertia, debris) as a video filter.";
}

bool obs_module_load(void) {
  // The plugin's lines go into OBS's log, as the module's own do.
  hostkit::SetPluginLogHandler([](const std::string& line) {
    blog(LOG_WARNING, "[orvo-ridevu] plugin: %s", line.c_str());
  });
  orvo::obs::RegisterRidevuFilter();
  return true;
}

void obs_module_unload(void) { orvo::obs::ReleaseSharedPlugin(); }
