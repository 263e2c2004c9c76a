// Presets: every parameter by name as a render used it, with the plugin's
// name and identifier, in a JSON file. A parameter set over time keeps its
// keyframes ("0:0.2,4:0.9"), and the easing and tempo of the render are kept
// beside them ("param_ease", "bpm").
#pragma once

#include <string>
#include <vector>

#include "PluginHost.h"

namespace orvohost {

struct ParamPlan;

// Writes the instance's current values (option parameters by label); with a
// plan, its keyframed parameters as their keyframes, and its easing and tempo.
void SavePreset(const std::string& path, const PluginHost& host, hostkit::Instance& instance,
                const ParamPlan* plan = nullptr);

struct PresetContents {
  std::vector<ParamAssignment> values;  // keyframed ones as "T1:V1,T2:V2"
  bool ease = false;
  double bpm = 0.0;  // 0: none stored
};

// The preset's contents, checked against the catalogue; throws HostError for
// an unreadable file, an unknown name, or a preset made for another plugin
// (only a warning with `force`).
PresetContents LoadPreset(const std::string& path, const PluginHost& host, bool force = false);

}  // namespace orvohost
