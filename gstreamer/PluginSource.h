// The FFGL plugin the elements host: found where ORVO_RIDEVU_PLUGIN names it,
// else beside this GStreamer module, one folder above it, or in the folder the
// build was told the plugin is installed in. Loaded when the first element
// starts on a GL context and shared by every element alive.
#pragma once

#include <memory>
#include <string>

#include "EffectPlugin.h"

namespace orvo::gst {

std::string PluginPath();

// Null with the reason in *error when it does not load.
std::shared_ptr<const hostkit::EffectPlugin> SharedPlugin(std::string* error);

}  // namespace orvo::gst
