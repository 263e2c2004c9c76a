// orvo-host params: the plugin's parameter catalogue as a table or JSON, each
// parameter with a one-line description where the host knows the plugin.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>

#include "commands/Commands.h"
#include "ParameterDescriptions.h"
#include "ParamMapping.h"

namespace orvohost {
namespace {

// Options are listed by label only, joined with ", ", without the numbers behind them; an option
// parameter with no entries gives an empty text. Other parameters give their two bounds, so 0 and
// 1 read "0 .. 1".
std::string RangeOrOptions(const hostkit::ParameterInfo& p) {
  if (!p.IsOption())
    return hostkit::FormatNumber(p.minimum) + " .. " + hostkit::FormatNumber(p.maximum);
  std::string list;
  for (std::size_t i = 0; i < p.options.size(); ++i) list += (i ? ", " : "") + p.options[i].label;
  return list;
}

// A parameter that is not an option takes the empty label on purpose, so it shares the fallback to
// the number with an option whose default matches no label.
std::string DefaultText(const hostkit::ParameterInfo& p) {
  const std::string label = p.IsOption() ? p.LabelFor(p.defaultValue) : "";
  return label.empty() ? hostkit::FormatNumber(p.defaultValue) : label;
}

// The table of the frei0r module: the same names, frei0r's types, defaults
// as frei0r hosts read them (0..1 over a range; option labels).
int PrintFrei0rParams(const hostkit::Catalogue& catalogue) {
  // Indexed directly by frei0rType, so the order must stay that of frei0r's F0R_PARAM constants,
  // from bool at 0 to string at 4.
  static const char* const kTypes[] = {"bool", "double", "color", "position", "string"};
  std::printf("%-5s %-14s %-7s %-18s %s\n", "index", "name", "type", "default", "takes");
  for (const auto& p : orvo::frei0r::MapCatalogue(catalogue)) {
    const std::string value =
        p.kind == orvo::frei0r::ParamKind::Option
            ? orvo::frei0r::OptionLabel(p, p.ffgl.defaultValue)
            : hostkit::FormatNumber(static_cast<float>(Frei0rNumber(p, p.ffgl.defaultValue)));
    // The index column is the FFGL parameter's own index, not the row's position in the mapped
    // list.
    std::printf("%-5u %-14s %-7s %-18s %s\n", p.ffgl.index, p.ffgl.name.c_str(),
                kTypes[p.frei0rType], value.c_str(), orvo::frei0r::AllowedValues(p).c_str());
  }
  return 0;
}

}  // namespace

int RunParams(PluginHost& host, const ParamsOptions& options) {
  const hostkit::Catalogue& catalogue = host.Catalogue();
  const auto info = host.Plugin().Info();
  const std::string pluginId = info ? info->uniqueId : "";
  // Tested before the JSON branch, so with both flags set the plain frei0r table is printed.
  if (options.frei0r) return PrintFrei0rParams(catalogue);
  if (options.json) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& p : catalogue.Parameters()) {
      nlohmann::json entry = {{"index", p.index},
                              {"name", p.name},
                              {"displayName", p.displayName},
                              {"type", hostkit::TypeName(p.type)},
                              {"typeCode", p.type},
                              {"default", p.defaultValue},
                              {"min", p.minimum},
                              {"max", p.maximum}};
      const std::string description = hostkit::ParameterDescription(pluginId, p.name);
      // The key is left out when there is no description, so readers of the JSON must treat it as
      // optional, like "options" and "defaultLabel", which only option parameters get.
      if (!description.empty()) entry["description"] = description;
      if (p.IsOption()) {
        nlohmann::json labels = nlohmann::json::array();
        for (const auto& option : p.options) labels.push_back(option.label);
        entry["options"] = labels;
        entry["defaultLabel"] = p.LabelFor(p.defaultValue);
      }
      list.push_back(entry);
    }
    // Each inner pair starts with a string, which makes nlohmann::json build an object here rather
    // than an array. The whole document is turned into text before it is written.
    std::cout << nlohmann::json{{"plugin", host.Plugin().Path()}, {"parameters", list}}.dump(2)
              << "\n";
    return 0;
  }
  std::printf("%-5s %-14s %-14s %-8s %-18s %s\n", "index", "name", "display name", "type",
              "default", "range or options");
  for (const auto& p : catalogue.Parameters()) {
    std::printf("%-5u %-14s %-14s %-8s %-18s %s\n", p.index, p.name.c_str(), p.displayName.c_str(),
                hostkit::TypeName(p.type).c_str(), DefaultText(p).c_str(),
                RangeOrOptions(p).c_str());
    // The description under its row, indented past the index.
    const std::string description = hostkit::ParameterDescription(pluginId, p.name);
    // Six spaces match the five-character index column and the space after it.
    if (!description.empty()) std::printf("      %s\n", description.c_str());
  }
  return 0;
}

}  // namespace orvohost
