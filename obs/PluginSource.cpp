// Finding, loading and initialising the effect library once per process.
#include "PluginSource.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace orvo::obs {
namespace {

std::mutex gMutex;
std::shared_ptr<const LoadedPlugin> gModuleHold;  // from the first load to the module's unload
std::weak_ptr<const LoadedPlugin> gPlugin;        // alive while anyone holds it
bool gTried = false;
std::string gError;

// The last reference gone: no instance is left, so the library may go.
void Unload(LoadedPlugin* plugin) {
  if (plugin->library) plugin->library->Deinitialise();
  delete plugin;
}

std::string ModuleFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) || !info.dli_fname) return ".";
  const std::string path = info.dli_fname;
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::shared_ptr<const LoadedPlugin> Load(std::string* error) {
  const std::string path = PluginPath();
  auto loaded = std::make_unique<LoadedPlugin>();
  loaded->library = hostkit::PluginLibrary::Load(path, error);
  if (!loaded->library) return nullptr;
  const auto info = loaded->library->Info();
  if (!info || info->apiMajor != 2 || info->type != FF_EFFECT) {
    *error = path + " is no FFGL 2 effect plugin";
    return nullptr;
  }
  if (!loaded->library->Initialise()) {
    *error = path + " failed to initialise";
    return nullptr;
  }
  auto catalogue = loaded->library->ReadCatalogue(error);
  if (!catalogue) {
    loaded->library->Deinitialise();
    *error = path + ": " + *error;
    return nullptr;
  }
  loaded->catalogue = std::move(*catalogue);
  return std::shared_ptr<const LoadedPlugin>(loaded.release(), Unload);
}

}  // namespace

std::string PluginPath() {
  const char* chosen = std::getenv(kPluginPathVariable);
  if (chosen && *chosen) return chosen;
  return ModuleFolder() + "/" + kPluginFileName;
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
