// Naming a filter in the log.
#include "LogSubject.h"

namespace orvo::obs {
namespace {
// Borrowed, not owned: points at the string given to the innermost live PluginLinesFor.
thread_local const std::string* tSubject = nullptr;
}  // namespace

std::string Subject(obs_source_t* filter) {
  const char* name = obs_source_get_name(filter);
  std::string subject = "'" + std::string(name ? name : "") + "'";
  // Without a parent the subject is the filter's quoted name alone.
  obs_source_t* parent = obs_filter_get_parent(filter);
  const char* parentName = parent ? obs_source_get_name(parent) : nullptr;
  if (parentName) subject += " on '" + std::string(parentName) + "'";
  return subject;
}

PluginLinesFor::PluginLinesFor(const std::string& subject) : previous_(tSubject) {
  // Keeps the address, so the string must outlive this object.
  tSubject = &subject;
}

// Nested scopes must end in reverse order.
PluginLinesFor::~PluginLinesFor() { tSubject = previous_; }

const std::string* CurrentPluginSubject() { return tSubject; }

}  // namespace orvo::obs
