// The plugin's parameters as GObject properties, shared by both elements:
// property specs and option enums from the generated table, and the values an
// element holds between the thread that sets them and the GL thread that
// hands them to the plugin.
#pragma once

#include <glib-object.h>

#include <mutex>
#include <utility>
#include <vector>

#include "PropertyEntry.h"

namespace orvo::gst {

// Property ids 1..count, in the table's order.
void InstallProperties(GObjectClass* klass);
// The table row of property `id`; null for an id that is none of them.
const PropertyEntry* SpecFor(guint id);
std::size_t PropertyCount();

// The values one element holds, set from any thread (the application's, the
// streaming thread's control bindings), taken on the GL thread before a frame.
class ParameterValues {
 public:
  ParameterValues();
  void Set(guint id, const GValue* value);
  void Get(guint id, GValue* value) const;
  // Every value the plugin has not had yet, as (plugin index, FFGL value).
  std::vector<std::pair<unsigned, float>> TakeChanges();
  // A new plugin instance has had none of them.
  void MarkAllChanged();

 private:
  mutable std::mutex mutex_;
  std::vector<float> values_;  // FFGL values, in the table's order
  std::vector<bool> changed_;
};

}  // namespace orvo::gst
