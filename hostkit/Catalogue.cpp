// Lookups and value parsing over a parameter catalogue.
#include "Catalogue.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace hostkit {
namespace {

// The whole text must be a finite number: "0.5x", "nan" and "1e99" are refused, while leading
// blanks pass because strtof skips them. *value is written only on success.
bool ParseFloat(const std::string& text, float* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const float parsed = std::strtof(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

// The number in brackets is the option's position, which ParseParameterValue accepts as an index.
// It is not the option's FFGL value.
std::string OptionList(const ParameterInfo& parameter) {
  std::string list;
  for (std::size_t i = 0; i < parameter.options.size(); ++i) {
    if (i) list += ", ";
    list += "\"" + parameter.options[i].label + "\" (" + std::to_string(i) + ")";
  }
  return list;
}

}  // namespace

std::string FormatNumber(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Compares exactly, with no tolerance, so the value has to be the very float the option holds. The
// first match wins.
std::string ParameterInfo::LabelFor(float value) const {
  for (const auto& option : options)
    if (option.value == value) return option.label;
  return {};
}

std::string TypeName(FFUInt32 type) {
  switch (type) {
    case FF_TYPE_BOOLEAN: return "boolean";
    case FF_TYPE_EVENT: return "event";
    case FF_TYPE_RED: return "red";
    case FF_TYPE_GREEN: return "green";
    case FF_TYPE_BLUE: return "blue";
    case FF_TYPE_XPOS: return "x position";
    case FF_TYPE_YPOS: return "y position";
    case FF_TYPE_STANDARD: return "standard";
    case FF_TYPE_OPTION: return "option";
    case FF_TYPE_BUFFER: return "buffer";
    case FF_TYPE_INTEGER: return "integer";
    case FF_TYPE_FILE: return "file";
    case FF_TYPE_TEXT: return "text";
    case FF_TYPE_HUE: return "hue";
    case FF_TYPE_SATURATION: return "saturation";
    case FF_TYPE_BRIGHTNESS: return "brightness";
    case FF_TYPE_ALPHA: return "alpha";
    default: return std::to_string(type);
  }
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  // Equal lengths are needed before the loop may index both texts with i.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter where char is signed: tolower is undefined for negative values other than
    // EOF.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The first parameter in catalogue order that matches by either name wins. The pointer leads into
// parameters_, so it must not outlive the catalogue.
const ParameterInfo* Catalogue::Find(const std::string& nameOrDisplayName) const {
  for (const auto& parameter : parameters_) {
    if (EqualsIgnoringCase(parameter.name, nameOrDisplayName) ||
        EqualsIgnoringCase(parameter.displayName, nameOrDisplayName))
      return &parameter;
  }
  return nullptr;
}

const ParameterInfo* Catalogue::FindOrExplain(const std::string& nameOrDisplayName,
                                              std::string* error) const {
  const ParameterInfo* found = Find(nameOrDisplayName);
  // A caller may pass null for error and then just gets the null result.
  if (!found && error)
    *error = "unknown parameter \"" + nameOrDisplayName + "\"; valid names: " + NameList();
  return found;
}

std::string Catalogue::NameList() const {
  std::string list;
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    if (i) list += ", ";
    list += parameters_[i].name;
  }
  return list;
}

// *value is written only when the result is true, so a caller's earlier value survives a failure.
bool ParseParameterValue(const ParameterInfo& parameter, const std::string& text, float* value,
                         std::string* error) {
  if (parameter.IsOption()) {
    // Labels are tried before indices, so an option labelled "2" is chosen by that text even when
    // it is not at index 2.
    for (const auto& option : parameter.options) {
      if (EqualsIgnoringCase(option.label, text)) {
        *value = option.value;
        return true;
      }
    }
    float index = 0.0f;
    // Only whole numbers inside the list count as an index. With three options "2" selects the
    // last one, while "3", "-1" and "1.5" are refused. The checks also make the cast to an array
    // index below valid.
    if (ParseFloat(text, &index) && index >= 0.0f && std::floor(index) == index &&
        index < static_cast<float>(parameter.options.size())) {
      *value = parameter.options[static_cast<std::size_t>(index)].value;
      return true;
    }
    if (error)
      *error = "\"" + text + "\" is not an option of " + parameter.name +
               "; allowed: " + OptionList(parameter);
    return false;
  }
  float number = 0.0f;
  if (!ParseFloat(text, &number)) {
    if (error) *error = parameter.name + " needs a number, not \"" + text + "\"";
    return false;
  }
  // Both ends belong to the range. A NaN would pass these two comparisons, but ParseFloat has
  // already refused it.
  if (number < parameter.minimum || number > parameter.maximum) {
    if (error)
      *error = parameter.name + " = " + text + " is outside its range " +
               FormatNumber(parameter.minimum) + " to " + FormatNumber(parameter.maximum);
    return false;
  }
  *value = number;
  return true;
}

}  // namespace hostkit
