// The effect library as every filter of the process shares it: found beside
// the module (or where ORVO_RIDEVU_PLUGIN points), loaded and checked once
// through the hosting library, with its catalogue read once.
#pragma once

#include <memory>
#include <string>

#include "EffectPlugin.h"

namespace orvo::obs {

inline constexpr const char* kPluginFileName = "Orvo_Streak.so";

using LoadedPlugin = hostkit::EffectPlugin;

// Where the plugin is looked for: hostkit::kPluginPathVariable's path (or its
// alias's), else beside the module.
std::string PluginPath();
// Loads and initialises the plugin on the first call; later calls give the
// same one, or null with the same reason when the first load failed. The
// library is deinitialised and unloaded when the module has let go of it and
// the last holder of the returned reference drops it: a filter that holds one
// can outlive the module's unload (libobs unloads modules before it destroys
// the sources left at shutdown).
std::shared_ptr<const LoadedPlugin> SharedPlugin(std::string* error);
// The module's unload: drops the module's own reference.
void ReleaseSharedPlugin();

}  // namespace orvo::obs
