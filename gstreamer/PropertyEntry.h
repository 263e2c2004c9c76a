// The shape of the element's property table: one row per plugin parameter,
// generated at build time from the plugin's catalogue (PropertyTable.h), so
// that the element describes its properties without loading the plugin.
#pragma once

namespace orvo::gst {

enum class PropertyKind { Number, Boolean, Option };

struct OptionSpec {
  const char* label;  // the plugin's own label: the enum value's name
  const char* nick;   // the label in lower case, words joined by "-"
  float value;        // the FFGL value that selects it
};

struct PropertyEntry {
  unsigned index;       // the plugin's parameter index
  const char* name;     // the property: the parameter's name, lower case, "_" as "-"
  const char* label;    // the parameter's display name
  const char* blurb;    // what it does and what it takes
  PropertyKind kind;
  float minimum;        // numbers: the plugin's own range and units
  float maximum;
  float defaultValue;   // an option's FFGL value for options
  const OptionSpec* options;
  int optionCount;
  const char* enumTypeName;  // options: the registered GEnum's name
};

}  // namespace orvo::gst
