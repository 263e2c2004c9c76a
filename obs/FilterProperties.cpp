// Catalogue -> OBS properties, defaults and plugin values.
#include "FilterProperties.h"

#include <algorithm>
#include <cmath>

#include "ParameterDescriptions.h"

namespace orvo::obs {

// A namespace-scope const pointer has internal linkage by default; the extern declaration in the
// header is what lets other files link to this one.
const char* const kDebrisHint =
    "Debris breaks off the person's outline: set \"Scope\" to \"Person\" and feed a keyed source "
    "(the person over transparency, e.g. after a background removal filter).";

namespace {

// The first parameter of the debris controls, where the hint goes.
constexpr const char* kDebrisParameter = "Debris";

// Events share the check box and the bool setting with booleans. AddProperties, SetDefaults and
// ValuesFromSettings all branch on this test after IsOption(), so that a key is written and read
// as one type.
bool IsBoolean(const hostkit::ParameterInfo& p) {
  return p.type == FF_TYPE_BOOLEAN || p.type == FF_TYPE_EVENT;
}

// A step of about a hundredth of the range, rounded to a power of ten.
double SliderStep(const hostkit::ParameterInfo& p) {
  // The floor keeps the logarithm finite when maximum and minimum coincide or are swapped.
  const double span = std::max(1e-6, static_cast<double>(p.maximum) - p.minimum);
  // Rounds down, so the step is at most a hundredth of the span: 0 to 1 gives 0.01, 0 to 5 still
  // gives 0.01, 0 to 360 gives 10^(2-2) = 1.
  return std::pow(10.0, std::floor(std::log10(span)) - 2.0);
}

// When the default value yields no label, the first option's stands in, so the list starts on an
// entry it really has.
std::string DefaultLabel(const hostkit::ParameterInfo& p) {
  const std::string label = p.LabelFor(p.defaultValue);
  if (!label.empty() || p.options.empty()) return label;
  return p.options.front().label;
}

}  // namespace

void AddProperties(obs_properties_t* properties, const hostkit::Catalogue& catalogue,
                   const std::string& pluginId) {
  for (const auto& p : catalogue.Parameters()) {
    // Added before the parameter's own control, so the note stands above it.
    if (p.name == kDebrisParameter)
      obs_properties_add_text(properties, kDebrisHintKey, kDebrisHint, OBS_TEXT_INFO);
    obs_property_t* property = nullptr;
    if (p.IsOption()) {
      // The label is both the text shown and the string stored, which ValuesFromSettings later
      // matches against the catalogue.
      property = obs_properties_add_list(properties, p.name.c_str(), p.displayName.c_str(),
                                         OBS_COMBO_TYPE_LIST, OBS_COMBO_FORMAT_STRING);
      for (const auto& option : p.options)
        obs_property_list_add_string(property, option.label.c_str(), option.label.c_str());
    } else if (IsBoolean(p)) {
      property = obs_properties_add_bool(properties, p.name.c_str(), p.displayName.c_str());
    } else {
      property = obs_properties_add_float_slider(properties, p.name.c_str(), p.displayName.c_str(),
                                                 p.minimum, p.maximum, SliderStep(p));
    }
    if (!property) continue;
    const std::string description = hostkit::ParameterDescription(pluginId, p.name);
    if (!description.empty()) obs_property_set_long_description(property, description.c_str());
    // Hiding affects the control only: the parameter keeps its default, its setting and its place
    // in the values.
    if (!p.visible) obs_property_set_visible(property, false);
  }
}

void SetDefaults(obs_data_t* settings, const hostkit::Catalogue& catalogue) {
  for (const auto& p : catalogue.Parameters()) {
    if (p.IsOption())
      obs_data_set_default_string(settings, p.name.c_str(), DefaultLabel(p).c_str());
    else if (IsBoolean(p))
      obs_data_set_default_bool(settings, p.name.c_str(), p.defaultValue >= 0.5f);
    else
      obs_data_set_default_double(settings, p.name.c_str(), p.defaultValue);
  }
}

// The position in the result is the parameter index FilterFrame::Render passes to SetParameter, so
// each entry must push exactly one value, in catalogue order, even when its setting is absent.
std::vector<float> ValuesFromSettings(obs_data_t* settings, const hostkit::Catalogue& catalogue) {
  std::vector<float> values;
  values.reserve(catalogue.Size());
  for (const auto& p : catalogue.Parameters()) {
    float value = p.defaultValue;
    // A key with neither value nor default (settings made without
    // get_defaults) keeps the plugin's default, not OBS's 0.
    const char* key = p.name.c_str();
    if (!obs_data_has_user_value(settings, key) && !obs_data_has_default_value(settings, key)) {
      values.push_back(value);
      continue;
    }
    if (p.IsOption()) {
      const char* label = obs_data_get_string(settings, p.name.c_str());
      // A label that matches no option leaves the default in place; if several match, the last one
      // wins.
      for (const auto& option : p.options)
        if (label && hostkit::EqualsIgnoringCase(option.label, label)) value = option.value;
    } else if (IsBoolean(p)) {
      value = obs_data_get_bool(settings, p.name.c_str()) ? 1.0f : 0.0f;
    } else {
      const double number = obs_data_get_double(settings, p.name.c_str());
      // NaN would pass through clamp unchanged, so a non-finite number keeps the default. With a
      // range of 0 to 1, a stored 1.7 becomes 1.
      if (std::isfinite(number))
        value = std::clamp(static_cast<float>(number), p.minimum, p.maximum);
    }
    values.push_back(value);
  }
  return values;
}

}  // namespace orvo::obs
