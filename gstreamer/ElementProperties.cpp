/*
 * Publishes the property table as GObject properties and keeps their current values as FFGL
 * floats. A property's id is its table position plus one, because GObject reserves id 0;
 * InstallProperties, SpecFor and the id - 1 lookups all depend on that offset. Set stores a value
 * and flags it if it changed, and TakeChanges hands each flagged value out once. A mutex guards
 * values and flags, so setting and taking may happen on different threads.
 */
#include "ElementProperties.h"

#include <gst/gst.h>

#include <cmath>

#include "PropertyTable.h"

namespace orvo::gst {
namespace {

constexpr std::size_t kCount = sizeof kProperties / sizeof kProperties[0];

// Registered once per process and never freed, as GLib requires of the values.
GType OptionEnumType(const PropertyEntry& spec) {
  // GObject does not allow a type name to be registered twice, so a second class that installs the
  // same table gets the existing type.
  if (const GType known = g_type_from_name(spec.enumTypeName)) return known;
  // The extra entry stays zeroed and ends the list, as g_enum_register_static requires. The enum
  // values are positions in the option list, not FFGL values.
  auto* values = new GEnumValue[spec.optionCount + 1]();
  for (int i = 0; i < spec.optionCount; ++i)
    values[i] = {i, spec.options[i].label, spec.options[i].nick};
  return g_enum_register_static(spec.enumTypeName, values);
}

// Matches exactly; a value that belongs to no option gives position 0.
int OptionIndex(const PropertyEntry& spec, float value) {
  for (int i = 0; i < spec.optionCount; ++i)
    if (spec.options[i].value == value) return i;
  return 0;
}

}  // namespace

std::size_t PropertyCount() { return kCount; }

const PropertyEntry* SpecFor(guint id) {
  // Accepts 1 to kCount; 0 and anything larger give null.
  return id >= 1 && id <= kCount ? &kProperties[id - 1] : nullptr;
}

void InstallProperties(GObjectClass* klass) {
  const auto flags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                              GST_PARAM_CONTROLLABLE);
  for (std::size_t i = 0; i < kCount; ++i) {
    const PropertyEntry& spec = kProperties[i];
    GParamSpec* pspec = nullptr;
    switch (spec.kind) {
      case PropertyKind::Number:
        pspec = g_param_spec_double(spec.name, spec.label, spec.blurb, spec.minimum, spec.maximum,
                                    spec.defaultValue, flags);
        break;
      case PropertyKind::Boolean:
        pspec = g_param_spec_boolean(spec.name, spec.label, spec.blurb, spec.defaultValue != 0.0f,
                                     flags);
        break;
      case PropertyKind::Option:
        pspec = g_param_spec_enum(spec.name, spec.label, spec.blurb, OptionEnumType(spec),
                                  OptionIndex(spec, spec.defaultValue), flags);
        break;
    }
    g_object_class_install_property(klass, static_cast<guint>(i + 1), pspec);
  }
}

ParameterValues::ParameterValues() : values_(kCount), changed_(kCount, false) {
  for (std::size_t i = 0; i < kCount; ++i) values_[i] = kProperties[i].defaultValue;
}

void ParameterValues::Set(guint id, const GValue* value) {
  const PropertyEntry* spec = SpecFor(id);
  if (!spec) return;
  float ffgl = 0.0f;
  switch (spec->kind) {
    case PropertyKind::Number:
      ffgl = static_cast<float>(g_value_get_double(value));
      break;
    case PropertyKind::Boolean:
      ffgl = g_value_get_boolean(value) ? 1.0f : 0.0f;
      break;
    case PropertyKind::Option: {
      const int index = g_value_get_enum(value);
      // An index outside the list leaves the stored value and its flag untouched.
      if (index < 0 || index >= spec->optionCount) return;
      ffgl = spec->options[index].value;
      break;
    }
  }
  // The lock starts only here because the conversion above reads nothing but the table and the
  // caller's value.
  std::lock_guard<std::mutex> lock(mutex_);
  // Control bindings may write the same value for every buffer; stopping here keeps those writes
  // from reaching the plugin as changes.
  if (values_[id - 1] == ffgl) return;
  values_[id - 1] = ffgl;
  changed_[id - 1] = true;
}

void ParameterValues::Get(guint id, GValue* value) const {
  const PropertyEntry* spec = SpecFor(id);
  if (!spec) return;
  std::lock_guard<std::mutex> lock(mutex_);
  const float ffgl = values_[id - 1];
  switch (spec->kind) {
    case PropertyKind::Number:
      g_value_set_double(value, ffgl);
      break;
    case PropertyKind::Boolean:
      g_value_set_boolean(value, ffgl != 0.0f);
      break;
    case PropertyKind::Option:
      g_value_set_enum(value, OptionIndex(*spec, ffgl));
      break;
  }
}

// Copying a value and clearing its flag happen under one lock, so a Set from another thread lands
// either in this list or in the next. Several Sets between two calls leave one entry, with the
// latest value.
std::vector<std::pair<unsigned, float>> ParameterValues::TakeChanges() {
  std::vector<std::pair<unsigned, float>> changes;
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::size_t i = 0; i < kCount; ++i) {
    if (!changed_[i]) continue;
    // The pair carries the index from the table entry, which is the number given to SetParameter,
    // not the position i.
    changes.emplace_back(kProperties[i].index, values_[i]);
    changed_[i] = false;
  }
  return changes;
}

void ParameterValues::MarkAllChanged() {
  std::lock_guard<std::mutex> lock(mutex_);
  changed_.assign(kCount, true);
}

}  // namespace orvo::gst
