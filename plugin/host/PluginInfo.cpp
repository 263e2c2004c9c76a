/*
 * Keeps one plugin's identity records and factory in a single static Registry, which
 * RegisterPlugin fills and the getters read. A second registration would overwrite the first.
 */
#include "host/PluginInfo.h"

#include <cstring>

namespace orvo::host {
namespace {
struct Registry {
  bool registered = false;
  PluginInfoStruct info{};
  PluginExtendedInfoStruct extended{};
  PluginFactory factory = nullptr;
};
// Built on first use, so a registration made while statics are initialised finds it ready,
// whatever the order of the source files.
Registry& GetRegistry() {
  static Registry registry;
  return registry;
}
// Copies at most n characters, stopping at the terminator; the rest stays zero.
void CopyField(char* field, std::size_t n, const char* text) {
  std::memset(field, 0, n);
  // A text that fills the field gets no terminator: with n = 4, a four-character id takes every
  // byte.
  for (std::size_t i = 0; i < n && text && text[i]; ++i) field[i] = text[i];
}
}  // namespace

bool RegisterPlugin(const PluginIdentity& identity, PluginFactory factory) {
  Registry& r = GetRegistry();
  r.info.APIMajorVersion = identity.apiMajor;
  r.info.APIMinorVersion = identity.apiMinor;
  CopyField(r.info.PluginUniqueID, sizeof(r.info.PluginUniqueID), identity.uniqueId);
  CopyField(r.info.PluginName, sizeof(r.info.PluginName), identity.name);
  r.info.PluginType = identity.type;
  r.extended.PluginMajorVersion = identity.pluginMajor;
  r.extended.PluginMinorVersion = identity.pluginMinor;
  // Only the pointers are kept here, so both texts must live as long as the records are read.
  r.extended.Description = identity.description;
  r.extended.About = identity.about;
  r.extended.FreeFrameExtendedDataSize = 0;
  r.extended.FreeFrameExtendedDataBlock = nullptr;
  r.factory = factory;
  r.registered = true;
  return true;
}

const PluginInfoStruct* GetInfo() {
  return GetRegistry().registered ? &GetRegistry().info : nullptr;
}
const PluginExtendedInfoStruct* GetExtendedInfo() {
  return GetRegistry().registered ? &GetRegistry().extended : nullptr;
}
PluginFactory GetFactory() { return GetRegistry().factory; }

}  // namespace orvo::host
