// The OBS module's entry points: registers the filter and routes the
// plugin's log into OBS's; lets go of the plugin.
#include <obs-module.h>

#include <cstdlib>

#include "LogSubject.h"
#include "PluginLog.h"
#include "PluginSource.h"
#include "RidevuFilter.h"

OBS_DECLARE_MODULE()

MODULE_EXPORT const char* obs_module_name(void) { return "Orvo Ridevu"; }

MODULE_EXPORT const char* obs_module_description(void) {
  return "The Orvo Ridevu effect (light streaks, inertia, debris) as a video filter.";
}

bool obs_module_load(void) {
  // The plugin's `time` follows the host's time (the filter sends OBS's frame
  // clock with every frame) only with this variable, read at its first frame.
  // Set once here, before the plugin library loads and unless OBS's
  // environment has it already: never while frames run.
  setenv("FX_DEMO_CLOCK", "1", 0);
  // The plugin's lines go into OBS's log, as the module's own do, naming the
  // filter whose call they come from.
  hostkit::SetPluginLogHandler([](const std::string& line) {
    if (const std::string* subject = orvo::obs::CurrentPluginSubject())
      blog(LOG_WARNING, "[orvo-ridevu] %s: plugin: %s", subject->c_str(), line.c_str());
    else
      blog(LOG_WARNING, "[orvo-ridevu] plugin: %s", line.c_str());
  });
  orvo::obs::RegisterRidevuFilter();
  return true;
}

void obs_module_unload(void) { orvo::obs::ReleaseSharedPlugin(); }
