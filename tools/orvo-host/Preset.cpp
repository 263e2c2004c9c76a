// Preset files for Preset.h.
#include "Preset.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>

#include "HostError.h"

namespace orvohost {

namespace {

// 0.55f, not 0.550000011920929: floats as they were typed.
double ShortNumber(float value) {
  // Prints seven significant digits and reads them back as a double, so the JSON writer, which
  // prints a double in its shortest form, shows the short number.
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", value);
  return std::stod(text);
}

}  // namespace

// Walks the catalogue and asks the instance for each value; ordered_json keeps the entries in
// catalogue order. A parameter without a value is left out of the file.
void SavePreset(const std::string& path, const PluginHost& host, hostkit::Instance& instance) {
  nlohmann::ordered_json preset;
  const auto info = host.Plugin().Info();
  preset["plugin"] = {{"name", info ? info->name : ""}, {"id", info ? info->uniqueId : ""}};
  nlohmann::ordered_json values = nlohmann::ordered_json::object();
  for (const auto& parameter : host.Catalogue().Parameters()) {
    const auto value = instance.GetParameter(parameter.index);
    if (!value) continue;
    // An option whose value has no label falls through to the number, so it is not lost.
    const std::string label = parameter.IsOption() ? parameter.LabelFor(*value) : "";
    if (!label.empty())
      values[parameter.name] = label;
    else
      values[parameter.name] = ShortNumber(*value);
  }
  preset["parameters"] = values;
  const std::string temporary = path + ".part";
  {
    // The inner block closes the stream before the rename, and an existing preset at this path
    // stays untouched until then.
    std::ofstream file(temporary);
    file << preset.dump(2) << "\n";
    if (!file) {
      std::remove(temporary.c_str());
      throw HostError("cannot write preset " + path);
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw HostError("cannot write preset " + path);
  }
}

std::vector<ParamAssignment> LoadPreset(const std::string& path, const PluginHost& host) {
  std::ifstream file(path);
  if (!file) throw HostError("cannot read preset " + path);
  nlohmann::json preset;
  try {
    preset = nlohmann::json::parse(file);
  } catch (const nlohmann::json::exception& error) {
    throw HostError("preset " + path + " is no JSON: " + error.what());
  }
  if (!preset.is_object() || !preset.contains("parameters") || !preset["parameters"].is_object())
    throw HostError("preset " + path + " has no \"parameters\" object");
  std::vector<ParamAssignment> assignments;
  // Plain nlohmann::json keeps its keys sorted, so the assignments come out in alphabetical order,
  // not in the order of the file.
  for (const auto& [name, value] : preset["parameters"].items()) {
    std::string text;
    if (value.is_string()) {
      text = value.get<std::string>();
    } else if (value.is_number()) {
      char number[32];
      // Nine significant digits are enough to bring back any float exactly, and 0.2 still becomes
      // "0.2".
      std::snprintf(number, sizeof number, "%.9g", value.get<double>());
      text = number;
    } else {
      throw HostError("preset " + path + ": " + name + " needs a number or an option label");
    }
    // Checked ahead of Validate so that the message can name the preset file; Validate then judges
    // the values.
    if (!host.Catalogue().Find(name))
      throw HostError("preset " + path + ": unknown parameter \"" + name +
                      "\"; valid names: " + host.Catalogue().NameList());
    assignments.push_back({name, text});
  }
  host.Validate(assignments);
  return assignments;
}

}  // namespace orvohost
