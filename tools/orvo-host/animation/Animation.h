// Parameters that change during a render: "NAME=T1:V1,T2:V2,..." keyframes
// in seconds from the first rendered frame. Numbers are interpolated linearly
// (or with a smooth step), options switch at their times; before the first
// key and after the last the end values hold.
#pragma once

#include <string>
#include <vector>

#include "PluginHost.h"

namespace orvohost {

struct Keyframe {
  double seconds = 0.0;
  float value = 0.0f;  // in the parameter's range (an option's value for options)
};

struct ParamTrack {
  std::string name;
  std::vector<Keyframe> keys;  // sorted by time
  bool stepped = false;        // options switch instead of blending
};

// True for a value written as keyframes ("0:0.2,4:0.9").
bool IsKeyframed(const std::string& value);

// Checks every keyframe against the catalogue; throws HostError.
ParamTrack ParseTrack(const hostkit::Catalogue& catalogue, const ParamAssignment& assignment);

// The value at `seconds`; `ease` uses a smooth step between keys.
float Sample(const ParamTrack& track, double seconds, bool ease);

// Bar phase (0..1, four beats to the bar) at host time `seconds`.
float BarPhase(double seconds, double bpm);

// What a render does with parameters: constant values set once (a preset's,
// then --param's), tracks and beat information sent before every frame.
struct ParamPlan {
  std::vector<ParamAssignment> constants;
  std::vector<ParamTrack> tracks;
  bool ease = false;
  double bpm = 0.0;  // 0: no beat information
  // Sets the tracks' values at `seconds` into the render and the beat at host time.
  void Apply(hostkit::Instance& instance, double seconds, double hostSeconds) const;
};

// Throws HostError for an unknown name, a bad value or keyframe, or a bad
// preset (a preset of another plugin only warns with `force`). A preset's
// keyframes, easing and tempo apply unless the command line gives its own.
ParamPlan PlanParameters(const PluginHost& host, const std::string& presetPath,
                         const std::vector<std::string>& texts, bool ease, double bpm,
                         bool force = false);

}  // namespace orvohost
