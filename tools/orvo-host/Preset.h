// Presets: every parameter by name as a render used it, with the plugin's
// name and identifier, in a JSON file.
#pragma once

#include <string>
#include <vector>

#include "PluginHost.h"

namespace orvohost {

// Writes the instance's current values (option parameters by label).
void SavePreset(const std::string& path, const PluginHost& host, hostkit::Instance& instance);

// The preset's values as assignments, checked against the catalogue; throws
// HostError for an unreadable file or an unknown name.
std::vector<ParamAssignment> LoadPreset(const std::string& path, const PluginHost& host);

}  // namespace orvohost
