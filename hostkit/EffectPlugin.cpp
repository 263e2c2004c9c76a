// The one load-and-check sequence of an effect plugin.
#include "EffectPlugin.h"

namespace hostkit {

std::optional<std::string> PluginPathFromEnvironment() {
  // The first variable with a non-empty value wins. One that is set but empty counts as not set,
  // so the search goes on to the alias.
  for (const char* name : {kPluginPathVariable, kPluginPathVariableAlias})
    if (auto value = EnvironmentValue(name); value && !value->empty()) return value;
  return std::nullopt;
}

// Gives a plugin that passed every step, or null. On an early return the half-built object is
// destroyed, and its destructor undoes what was done so far.
std::unique_ptr<EffectPlugin> EffectPlugin::Load(const std::string& path, std::string* error) {
  std::string why;
  // Every failure leaves through here, so a reason is stored whenever the caller passed an error
  // pointer.
  auto fail = [&](const std::string& reason) {
    if (error) *error = reason;
    return nullptr;
  };
  std::unique_ptr<EffectPlugin> plugin(new EffectPlugin());
  plugin->library_ = PluginLibrary::Load(path, &why);
  if (!plugin->library_) return fail(why);
  // The order hosts use: information, initialise, extended information, capabilities.
  const auto info = plugin->library_->Info();
  if (!info) return fail(path + " gives no FFGL plugin information");
  if (info->apiMajor != 2)
    return fail(path + " speaks FFGL " + std::to_string(info->apiMajor) + "." +
                std::to_string(info->apiMinor) + "; only FFGL 2.x plugins are hosted");
  if (info->type != FF_EFFECT)
    return fail(path + " is not an effect plugin (type " + std::to_string(info->type) + ")");
  plugin->info_ = *info;
  if (!plugin->library_->Initialise()) return fail("the plugin " + path + " failed to initialise");
  // Set only after a successful Initialise, so that the destructor pairs it with one Deinitialise.
  // This also covers a catalogue that cannot be read below.
  plugin->initialised_ = true;
  plugin->extendedInfo_ = plugin->library_->ExtendedInfo();
  for (const FFUInt32 capability : {FF_CAP_SET_TIME, FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION,
                                    FF_CAP_MINIMUM_INPUT_FRAMES, FF_CAP_MAXIMUM_INPUT_FRAMES})
    plugin->library_->Capability(capability);
  auto catalogue = plugin->library_->ReadCatalogue(&why);
  if (!catalogue) return fail("the plugin " + path + ": " + why);
  plugin->catalogue_ = std::move(*catalogue);
  return plugin;
}

EffectPlugin::~EffectPlugin() {
  // The destructor's body runs before the members are destroyed, so library_ can still be called
  // here.
  if (initialised_) library_->Deinitialise();
}

}  // namespace hostkit
