// One line per parameter of the Orvo Ridevu plugin (identifier "Q7R2") saying
// what it does, for `params` and the preview's tooltips. FFGL carries no
// per-parameter description; the hosting library keeps them for every host.
#pragma once

#include <string>

namespace orvohost {

// The description of parameter `name` of the plugin with identifier
// `pluginId`; empty for another plugin or an unknown name.
std::string ParamDescription(const std::string& pluginId, const std::string& name);

}  // namespace orvohost
