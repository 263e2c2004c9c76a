// Keyframe parsing and sampling for Animation.h.
#include "animation/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "HostError.h"
#include "animation/Preset.h"
#include "animation/Sweep.h"

namespace orvohost {

namespace {

// Any finite number, so that a negative time is named as such.
bool ParseSeconds(const std::string& text, double* seconds) {
  // The number must fill the whole text: "1.5s" is refused, and so are "inf" and "nan", which
  // strtod itself would accept.
  char* end = nullptr;
  *seconds = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(*seconds);
}

}  // namespace

// Only the text before the first colon decides. A list with a bad later item, such as "0:0.2,x",
// therefore still counts as keyframed and gets ParseTrack's detailed message.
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
  // Stores the catalogue's spelling, which PlanParameters compares when a later value replaces
  // this track.
  track.name = parameter->name;
  track.stepped = parameter->IsOption();
  for (const std::string& item : Split(assignment.value, ',')) {
    const auto colon = item.find(':');
    Keyframe key;
    if (colon == std::string::npos || !ParseSeconds(item.substr(0, colon), &key.seconds))
      throw HostError("bad keyframe \"" + item + "\" of " + parameter->name +
                      ": use SECONDS:VALUE, e.g. " + parameter->name + "=0:0.2,4:0.9");
    if (key.seconds < 0.0)
      throw HostError("keyframe \"" + item + "\" of " + parameter->name +
                      ": times are seconds from the first frame, not negative");
    if (!hostkit::ParseParameterValue(*parameter, item.substr(colon + 1), &key.value, &error))
      throw HostError(error);
    track.keys.push_back(key);
  }
  // Keys may be typed in any order: "4:0.9,0:0.2" is the same track as "0:0.2,4:0.9".
  std::stable_sort(track.keys.begin(), track.keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.seconds < b.seconds; });
  // After sorting, equal times are neighbours, so one pass finds them. Distinct times also keep
  // the divisor in Sample above zero.
  for (std::size_t i = 1; i < track.keys.size(); ++i)
    if (track.keys[i].seconds == track.keys[i - 1].seconds) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", track.keys[i].seconds);
      throw HostError("two keyframes of " + parameter->name + " at " + seconds +
                      " s: give each time once");
    }
  return track;
}

// Needs at least one key, with times rising as ParseTrack leaves them. Before the first key and
// after the last the value is held.
float Sample(const ParamTrack& track, double seconds, bool ease) {
  const auto& keys = track.keys;
  if (seconds <= keys.front().seconds) return keys.front().value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    // Finds the first key later than `seconds`. A time exactly on a key starts the next segment,
    // so a stepped track switches at the key itself.
    if (seconds >= keys[i].seconds) continue;
    const Keyframe& a = keys[i - 1];
    const Keyframe& b = keys[i];
    if (track.stepped) return a.value;
    // With keys 0:0.2 and 4:0.9 at 1 s, t is 0.25 and the value 0.375; easing turns t into 0.0625
    // * 2.5 = 0.15625 and the value into about 0.309.
    double t = (seconds - a.seconds) / (b.seconds - a.seconds);
    if (ease) t = t * t * (3.0 - 2.0 * t);
    return static_cast<float>(a.value + (b.value - a.value) * t);
  }
  return keys.back().value;
}

// Counts four beats to the bar: 3 s at 120 bpm are 1.5 bars, phase 0.5. floor, unlike truncation,
// keeps the phase from going negative for times before zero.
float BarPhase(double seconds, double bpm) {
  const double bars = seconds * bpm / 60.0 / 4.0;
  return static_cast<float>(bars - std::floor(bars));
}

// Uses two clocks: `seconds` places the keyframes, `hostSeconds` the beat. The plan's constants
// are not set here.
void ParamPlan::Apply(hostkit::Instance& instance, double seconds, double hostSeconds) const {
  std::string error;
  for (const ParamTrack& track : tracks)
    if (!instance.SetParameter(track.name, Sample(track, seconds, ease), &error))
      throw HostError(error);
  if (bpm > 0.0) instance.SetBeat(static_cast<float>(bpm), BarPhase(hostSeconds, bpm));
}

ParamPlan PlanParameters(const PluginHost& host, const std::string& presetPath,
                         const std::vector<std::string>& texts, bool ease, double bpm, bool force) {
  // Refuses NaN and infinity as well as negative tempos. 0 passes and means that none was given,
  // which lets a preset's tempo in below.
  if (!(std::isfinite(bpm) && bpm >= 0.0)) throw HostError("--bpm must be positive");
  ParamPlan plan;
  plan.ease = ease;
  plan.bpm = bpm;
  // A preset's values come first; --param, --param-ease and --bpm override them.
  std::vector<ParamAssignment> assignments;
  if (!presetPath.empty()) {
    PresetContents preset = LoadPreset(presetPath, host, force);
    assignments = std::move(preset.values);
    plan.ease = ease || preset.ease;
    if (bpm == 0.0) plan.bpm = preset.bpm;
  }
  for (const auto& text : texts) assignments.push_back(ParseAssignment(text));
  // Later assignments win: "A=0:0,4:1" followed by "A=0.5" leaves no track of A, only the
  // constant, which Apply would otherwise overwrite on each call.
  for (const auto& assignment : assignments) {
    // An unknown name gives null here and skips the removal; ParseTrack or Validate then throws
    // with the explanation.
    const hostkit::ParameterInfo* parameter = host.Catalogue().Find(assignment.name);
    // A later value of a parameter replaces an earlier track of it.
    if (parameter)
      plan.tracks.erase(
          std::remove_if(plan.tracks.begin(), plan.tracks.end(),
                         [&](const ParamTrack& track) { return track.name == parameter->name; }),
          plan.tracks.end());
    if (IsKeyframed(assignment.value)) {
      plan.tracks.push_back(ParseTrack(host.Catalogue(), assignment));
    } else {
      host.Validate({assignment});
      plan.constants.push_back(assignment);
    }
  }
  return plan;
}

}  // namespace orvohost
