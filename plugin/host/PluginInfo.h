// The plugin's identity records and the factory, filled once when the library
// is loaded.
#pragma once

#include "FFGLInterface.h"

class CFFGLPlugin;

namespace orvo::host {

using PluginFactory = CFFGLPlugin* (*)();

struct PluginIdentity {
  const char* uniqueId;  // four characters
  const char* name;      // at most 16 characters are kept
  FFUInt32 type;
  FFUInt32 apiMajor, apiMinor;
  FFUInt32 pluginMajor, pluginMinor;
  const char* description;
  const char* about;
};

// Registers the identity and the factory; returns true so it can initialise a static.
bool RegisterPlugin(const PluginIdentity& identity, PluginFactory factory);

// Null until a plugin was registered.
const PluginInfoStruct* GetInfo();
const PluginExtendedInfoStruct* GetExtendedInfo();
PluginFactory GetFactory();

}  // namespace orvo::host
