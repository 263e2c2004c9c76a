// What each parameter of the Orvo Ridevu plugin (identifier "Q7R2") does, in
// one line: FFGL carries no per-parameter description, so hosts that show
// one (OBS's tooltips) take it from here.
#pragma once

#include <string>

namespace hostkit {

// The description of parameter `name` of the plugin with identifier
// `pluginId`; empty for another plugin or an unknown name.
std::string ParameterDescription(const std::string& pluginId, const std::string& name);

}  // namespace hostkit
