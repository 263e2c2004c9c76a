// Keyframe parsing and sampling for Animation.h.
#include "Animation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "HostError.h"
#include "Preset.h"
#include "Sweep.h"

namespace orvohost {

namespace {

// Turns assignment texts into a plan of constants and keyframe tracks, and samples the tracks at a
// given time. PlanParameters sends each text one way or the other by IsKeyframed; ParseTrack
// checks and orders the keys, and Apply later sets each sampled value and the beat. Constants are
// only collected here, not set by Apply. Errors are thrown as HostError. ParseSeconds demands that
// the whole text is a finite number of zero or more, so "4s", "nan" and "-1" fail.
bool ParseSeconds(const std::string& text, double* seconds) {
  char* end = nullptr;
  *seconds = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(*seconds) &&
         *seconds >= 0.0;
}

}  // namespace

// Only the text before the first colon decides: "0:0.2,4:0.9" is keyframed, while "a:b" stays a
// constant.
bool IsKeyframed(const std::string& value) {
  const auto colon = value.find(':');
  if (colon == std::string::npos) return false;
  double seconds = 0.0;
  return ParseSeconds(value.substr(0, colon), &seconds);
}

ParamTrack ParseTrack(const hostkit::Catalogue& catalogue, const ParamAssignment& assignment) {
  std::string error;
  const hostkit::ParameterInfo* parameter = catalogue.FindOrExplain(assignment.name, &error);
  if (!parameter) throw HostError(error);
  ParamTrack track;
  track.name = parameter->name;
  track.stepped = parameter->IsOption();
  for (const std::string& item : Split(assignment.value, ',')) {
    const auto colon = item.find(':');
    Keyframe key;
    if (colon == std::string::npos || !ParseSeconds(item.substr(0, colon), &key.seconds))
      throw HostError("bad keyframe \"" + item + "\" of " + parameter->name +
                      ": use SECONDS:VALUE, e.g. " + parameter->name + "=0:0.2,4:0.9");
    if (!hostkit::ParseParameterValue(*parameter, item.substr(colon + 1), &key.value, &error))
      throw HostError(error);
    track.keys.push_back(key);
  }
  // Keys may be typed in any order. Those with equal times keep their typed order, so Sample jumps
  // to the last of them.
  std::stable_sort(track.keys.begin(), track.keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.seconds < b.seconds; });
  return track;
}

// Needs sorted keys and at least one. Times outside the keys hold the nearest end's value. With
// 0:0.2,4:0.9 at 1 s, t is 0.25 and the result 0.375; easing turns t into 0.15625 and the result
// into about 0.309.
float Sample(const ParamTrack& track, double seconds, bool ease) {
  const auto& keys = track.keys;
  if (seconds <= keys.front().seconds) return keys.front().value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    // Leaves b strictly later than the time and a no later, so the division below never meets a
    // zero span.
    if (seconds >= keys[i].seconds) continue;
    const Keyframe& a = keys[i - 1];
    const Keyframe& b = keys[i];
    if (track.stepped) return a.value;
    double t = (seconds - a.seconds) / (b.seconds - a.seconds);
    if (ease) t = t * t * (3.0 - 2.0 * t);
    return static_cast<float>(a.value + (b.value - a.value) * t);
  }
  return keys.back().value;
}

// Counts four beats to a bar: 3 s at 120 bpm is 1.5 bars, so the phase is 0.5.
float BarPhase(double seconds, double bpm) {
  const double bars = seconds * bpm / 60.0 / 4.0;
  return static_cast<float>(bars - std::floor(bars));
}

void ParamPlan::Apply(hostkit::Instance& instance, double seconds, double hostSeconds) const {
  std::string error;
  for (const ParamTrack& track : tracks)
    if (!instance.SetParameter(track.name, Sample(track, seconds, ease), &error))
      throw HostError(error);
  if (bpm > 0.0) instance.SetBeat(static_cast<float>(bpm), BarPhase(hostSeconds, bpm));
}

ParamPlan PlanParameters(const PluginHost& host, const std::string& presetPath,
                         const std::vector<std::string>& texts, bool ease, double bpm) {
  if (!(std::isfinite(bpm) && bpm >= 0.0)) throw HostError("--bpm must be positive");
  ParamPlan plan;
  plan.ease = ease;
  plan.bpm = bpm;
  if (!presetPath.empty()) plan.constants = LoadPreset(presetPath, host);
  std::vector<ParamAssignment> given;
  for (const auto& text : texts) {
    const ParamAssignment assignment = ParseAssignment(text);
    if (IsKeyframed(assignment.value)) {
      plan.tracks.push_back(ParseTrack(host.Catalogue(), assignment));
    } else {
      given.push_back(assignment);
    }
  }
  host.Validate(given);
  // Typed constants follow the preset's, and a name in both stays in the list twice.
  plan.constants.insert(plan.constants.end(), given.begin(), given.end());
  return plan;
}

}  // namespace orvohost
