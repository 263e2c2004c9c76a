// How the module's lines in OBS's log name a filter: "'<filter>' on
// '<source>'", so that a user with several sources finds the one meant. The
// plugin's own lines name the filter whose call they come from.
#pragma once

#include <obs-module.h>

#include <string>

namespace orvo::obs {

std::string Subject(obs_source_t* filter);

// While alive, the plugin's lines on this thread are the given filter's.
class PluginLinesFor {
 public:
  explicit PluginLinesFor(const std::string& subject);
  ~PluginLinesFor();
  PluginLinesFor(const PluginLinesFor&) = delete;
  PluginLinesFor& operator=(const PluginLinesFor&) = delete;

 private:
  const std::string* previous_;
};

// The subject of the plugin call running on this thread; null outside one.
const std::string* CurrentPluginSubject();

}  // namespace orvo::obs
