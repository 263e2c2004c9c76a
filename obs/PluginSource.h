// The effect library as every filter of the process shares it: found beside
// the module (or where ORVO_RIDEVU_PLUGIN points), loaded once through the
// hosting library, with its catalogue read once.
#pragma once

#include <memory>
#include <string>

#include "Catalogue.h"
#include "PluginLibrary.h"

namespace orvo::obs {

// Names a plugin library to load instead of the one beside the module.
inline constexpr const char* kPluginPathVariable = "ORVO_RIDEVU_PLUGIN";
inline constexpr const char* kPluginFileName = "Orvo_Streak.so";

struct LoadedPlugin {
  std::unique_ptr<hostkit::PluginLibrary> library;
  hostkit::Catalogue catalogue;
};

// Where the plugin is looked for: the variable's path, else beside the module.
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
