// Finding, loading and initialising the effect library once per process.
#include "PluginSource.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

namespace orvo::obs {
namespace {

std::mutex gMutex;
std::unique_ptr<LoadedPlugin> gPlugin;
bool gTried = false;
std::string gError;

std::string ModuleFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) || !info.dli_fname) return ".";
  const std::string path = info.dli_fname;
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::unique_ptr<LoadedPlugin> Load(std::string* error) {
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
  return loaded;
}

}  // namespace

std::string PluginPath() {
  const char* chosen = std::getenv(kPluginPathVariable);
  if (chosen && *chosen) return chosen;
  return ModuleFolder() + "/" + kPluginFileName;
}

const LoadedPlugin* SharedPlugin(std::string* error) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (!gTried) {
    gTried = true;
    gPlugin = Load(&gError);
  }
  if (!gPlugin && error) *error = gError;
  return gPlugin.get();
}

void ReleaseSharedPlugin() {
  std::lock_guard<std::mutex> lock(gMutex);
  if (gPlugin) gPlugin->library->Deinitialise();
  gPlugin.reset();
  gTried = false;
  gError.clear();
}

}  // namespace orvo::obs
