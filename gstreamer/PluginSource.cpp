/*
 * Finds the plugin file and keeps one loaded copy for all callers. SharedPlugin asks PluginPath
 * for the file only when no copy is alive. A mutex guards the shared pointer, so callers on
 * different threads get the same copy.
 */
#include "PluginSource.h"

#include <cstdio>
#include <mutex>

#include "ModuleLocation.h"

namespace orvo::gst {
namespace {

constexpr const char* kPluginFile = "Orvo_Streak.so";

std::mutex gMutex;
// Weak, so that this module does not keep the plugin loaded: it goes when the last holder lets go.
std::weak_ptr<const hostkit::EffectPlugin> gPlugin;

bool Readable(const std::string& path) {
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
    return true;
  }
  return false;
}

// An address inside this module (internal linkage: no other module's copy).
void Anchor() {}

}  // namespace

std::string PluginPath() {
  if (auto named = hostkit::PluginPathFromEnvironment()) return *named;
  const std::string folder = hostkit::ModuleFolderAt(reinterpret_cast<const void*>(&Anchor));
  const std::string beside = folder + kPluginFile;
  if (Readable(beside)) return beside;
  const std::string above = folder + "../" + kPluginFile;
  if (Readable(above)) return above;
#if defined(ORVO_GST_INSTALLED_PLUGIN)
  if (Readable(ORVO_GST_INSTALLED_PLUGIN)) return ORVO_GST_INSTALLED_PLUGIN;
#endif
  // With no readable candidate the path beside the module is returned anyway, and the failure
  // shows when it is loaded.
  return beside;
}

std::shared_ptr<const hostkit::EffectPlugin> SharedPlugin(std::string* error) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (auto alive = gPlugin.lock()) return alive;
  // Loading under the lock keeps two elements that start together from loading twice. A failure
  // stores null, so the next call tries again.
  std::shared_ptr<const hostkit::EffectPlugin> loaded = hostkit::EffectPlugin::Load(PluginPath(), error);
  gPlugin = loaded;
  return loaded;
}

}  // namespace orvo::gst
