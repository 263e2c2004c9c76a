// Preset files for Preset.h.
#include "animation/Preset.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "animation/Animation.h"
#include "HostError.h"
#include "output/OutputFile.h"

namespace orvohost {

namespace {

// 0.55f, not 0.550000011920929: floats as they were typed.
double ShortNumber(float value) {
  // Goes through text and back: 0.55f prints as "0.55" with seven significant digits, and the
  // double read from that is written to JSON as 0.55. Widening the float directly would keep its
  // binary rounding error visible.
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", value);
  return std::stod(text);
}

// A track as --param takes it: "0:0.2,4:0.9", options by label.
std::string KeyframeText(const hostkit::ParameterInfo& parameter, const ParamTrack& track) {
  std::string text;
  for (const Keyframe& key : track.keys) {
    // One buffer serves the time and then the value; the time is already copied into the text when
    // the buffer is used again. Keys (0, 0.2) and (4, 0.9) give "0:0.2", then ",4:0.9".
    char number[64];
    std::snprintf(number, sizeof number, "%.9g:", key.seconds);
    text += (text.empty() ? "" : ",") + std::string(number);
    const std::string label = parameter.IsOption() ? parameter.LabelFor(key.value) : "";
    // Empty for a number, and also for an option value that has no label, which is then written as
    // a number.
    if (label.empty()) {
      std::snprintf(number, sizeof number, "%.7g", key.value);
      text += number;
    } else {
      text += label;
    }
  }
  return text;
}

}  // namespace

void SavePreset(const std::string& path, const PluginHost& host, hostkit::Instance& instance,
                const ParamPlan* plan) {
  // The ordered type keeps the keys as inserted, so the file lists parameters in catalogue order
  // instead of alphabetically.
  nlohmann::ordered_json preset;
  const auto info = host.Plugin().Info();
  preset["plugin"] = {{"name", info ? info->name : ""}, {"id", info ? info->uniqueId : ""}};
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  for (const auto& parameter : host.Catalogue().Parameters()) {
    const ParamTrack* track = nullptr;
    if (plan)
      for (const auto& candidate : plan->tracks)
        if (candidate.name == parameter.name) track = &candidate;
    // A track takes precedence over the instance, whose current value is only the track's value at
    // one moment.
    if (track) {
      values[parameter.name] = KeyframeText(parameter, *track);
      continue;
    }
    const auto value = instance.GetParameter(parameter.index);
    // A parameter whose value cannot be read is left out of the file.
    if (!value) continue;
    const std::string label = parameter.IsOption() ? parameter.LabelFor(*value) : "";
    if (!label.empty())
      values[parameter.name] = label;
    else
      values[parameter.name] = ShortNumber(*value);
  }
  preset["parameters"] = values;
  // Without a plan neither key is written, and LoadPreset then falls back to no easing and a tempo
  // of 0.
  if (plan) {
    preset["param_ease"] = plan->ease;
    if (plan->bpm > 0.0) preset["bpm"] = plan->bpm;
  }
  const std::string text = preset.dump(2) + "\n";
  WriteWholeFile(path, std::vector<unsigned char>(text.begin(), text.end()));
}

PresetContents LoadPreset(const std::string& path, const PluginHost& host, bool force) {
  std::ifstream file(path);
  if (!file) throw HostError("cannot read preset " + path + ": " + std::strerror(errno));
  nlohmann::json preset;
  try {
    preset = nlohmann::json::parse(file);
  } catch (const nlohmann::json::exception& error) {
    throw HostError("preset " + path + " is no JSON: " + error.what());
  }
  if (!preset.is_object() || !preset.contains("parameters") || !preset["parameters"].is_object())
    throw HostError("preset " + path + " has no \"parameters\" object");
  const auto info = host.Plugin().Info();
  const auto& plugin = preset.value("plugin", nlohmann::json::object());
  // A missing or malformed "plugin" entry leaves the id empty, and an empty id skips the
  // comparison below. A preset saved when the plugin gave no info has an empty id too, so it loads
  // without a warning.
  const std::string id = plugin.is_object() ? plugin.value("id", "") : "";
  if (info && !id.empty() && id != info->uniqueId) {
    const std::string name = plugin.value("name", "");
    const std::string message = "preset " + path + " was made for plugin \"" + name + "\" (id " +
                                id + "), not for \"" + info->name + "\" (id " + info->uniqueId +
                                ")";
    if (!force) throw HostError(message + "; give --force to load it anyway");
    std::fprintf(stderr, "orvo-host: warning: %s; loading it as --force asks\n", message.c_str());
  }
  PresetContents contents;
  std::vector<ParamAssignment> constants;
  // Strings and numbers both become text, the form --param uses, so one set of parsers checks
  // them. The plain json type iterates in alphabetical order, so the values come out in that order
  // and not in the file's.
  for (const auto& [name, value] : preset["parameters"].items()) {
    std::string text;
    if (value.is_string()) {
      text = value.get<std::string>();
    } else if (value.is_number()) {
      char number[32];
      // Nine significant digits are enough to bring back any float exactly.
      std::snprintf(number, sizeof number, "%.9g", value.get<double>());
      text = number;
    } else {
      throw HostError("preset " + path + ": " + name + " needs a number or an option label");
    }
    if (!host.Catalogue().Find(name))
      throw HostError("preset " + path + ": unknown parameter \"" + name +
                      "\"; valid names: " + host.Catalogue().NameList());
    contents.values.push_back({name, text});
    // The parsed track is dropped; the call is made for the HostError it throws on a bad keyframe.
    // Constants are gathered and checked together after the loop.
    if (IsKeyframed(text))
      ParseTrack(host.Catalogue(), contents.values.back());
    else
      constants.push_back(contents.values.back());
  }
  host.Validate(constants);
  // The defaults are JSON values, not a bool and a double, so an entry of the wrong type reaches
  // the check below and gets its message.
  const auto& ease = preset.value("param_ease", nlohmann::json(false));
  const auto& bpm = preset.value("bpm", nlohmann::json(0.0));
  if (!ease.is_boolean() || !bpm.is_number() || !(bpm.get<double>() >= 0.0))
    throw HostError("preset " + path + ": \"param_ease\" needs true or false, \"bpm\" a tempo");
  contents.ease = ease.get<bool>();
  contents.bpm = bpm.get<double>();
  return contents;
}

}  // namespace orvohost
