// The log lines of the plugins this library loads. Every plugin that exports
// SetLogCallback gets ReceivePluginLine as its log function on loading, so
// that it writes nothing into the process's own streams: standard output may
// carry a host's video. A line goes to the collector open on the calling
// thread, else to the process's handler (standard error unless a host sets
// its own).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "FFGLInterface.h"

namespace hostkit {

// The log function handed to plugins.
void FF_CALL ReceivePluginLine(const char* text);

using PluginLogHandler = std::function<void(const std::string& line)>;
// Where lines go outside a collection; an empty handler restores the default,
// "plugin: <line>" on standard error. Returns the handler it replaces.
PluginLogHandler SetPluginLogHandler(PluginLogHandler handler);
// Hands a line to the process's handler.
void EmitPluginLine(const std::string& line);

// Collects the lines plugins log on this thread while it is open (collectors
// nest: the innermost collects). Other threads' lines are not touched.
class PluginLineCollector {
 public:
  PluginLineCollector();
  ~PluginLineCollector();  // closes, if Finish() was not called
  PluginLineCollector(const PluginLineCollector&) = delete;
  PluginLineCollector& operator=(const PluginLineCollector&) = delete;

  // Closes the collection and gives its lines.
  std::vector<std::string> Finish();

 private:
  friend void FF_CALL ReceivePluginLine(const char* text);
  PluginLineCollector* outer_ = nullptr;
  bool open_ = true;
  std::vector<std::string> lines_;
};

}  // namespace hostkit
