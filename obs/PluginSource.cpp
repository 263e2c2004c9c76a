// Finding, loading and initialising the effect library once per process.
#include "PluginSource.h"

#include <cstdlib>
#include <mutex>

#include "ModuleLocation.h"

namespace orvo::obs {
namespace {

std::mutex gMutex;
std::shared_ptr<const LoadedPlugin> gModuleHold;  // from the first load to the module's unload
std::weak_ptr<const LoadedPlugin> gPlugin;        // alive while anyone holds it
bool gTried = false;
std::string gError;

// This module's folder (with its trailing slash), found from a function of
// internal linkage here; the working folder when unknown.
std::string ModuleFolder() {
  const std::string folder = hostkit::ModuleFolderAt(reinterpret_cast<const void*>(&ModuleFolder));
  return folder.empty() ? "./" : folder;
}

std::shared_ptr<const LoadedPlugin> Load(std::string* error) {
  // The last reference gone, the plugin deinitialises and unloads: no
  // instance is left then.
  return hostkit::EffectPlugin::Load(PluginPath(), error);
}

}  // namespace

std::string PluginPath() {
  if (auto named = hostkit::PluginPathFromEnvironment()) return *named;
  return ModuleFolder() + kPluginFileName;
}

std::shared_ptr<const LoadedPlugin> SharedPlugin(std::string* error) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (auto alive = gPlugin.lock()) return alive;
  if (!gTried) {
    gTried = true;
    gModuleHold = Load(&gError);
    gPlugin = gModuleHold;
    if (gModuleHold) return gModuleHold;
  }
  if (error) *error = gError;
  return nullptr;
}

void ReleaseSharedPlugin() {
  std::shared_ptr<const LoadedPlugin> last;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    last = std::move(gModuleHold);
    gTried = false;
    gError.clear();
  }
  // Unloads here unless a filter still holds the plugin.
}

}  // namespace orvo::obs
