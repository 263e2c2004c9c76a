// An FFGL 2 effect plugin loaded and checked the one way every host of this
// project does it: information, effect type and API version, initialise,
// extended information, the capabilities hosts ask, the catalogue.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Catalogue.h"
#include "Environment.h"
#include "PluginLibrary.h"

namespace hostkit {

// Names the plugin library to load instead of the default one; the second
// name is the older spelling, read when the first is not set.
inline constexpr const char* kPluginPathVariable = "ORVO_RIDEVU_PLUGIN";
inline constexpr const char* kPluginPathVariableAlias = "ORVO_RIDEVU_FFGL";

// The project's one environment reader; on Windows it reads the process's own
// block, which a host may have set after the C run-time copied it.
using ::orvo::EnvironmentValue;

// The path the variable (else its alias) names; nothing when neither is set
// or both are empty.
std::optional<std::string> PluginPathFromEnvironment();

class EffectPlugin {
 public:
  // Null with the reason in *error when the library does not load, is no
  // FFGL 2 effect, does not initialise or gives no catalogue.
  static std::unique_ptr<EffectPlugin> Load(const std::string& path, std::string* error);
  ~EffectPlugin();  // deinitialises; no instance may be left
  EffectPlugin(const EffectPlugin&) = delete;
  EffectPlugin& operator=(const EffectPlugin&) = delete;

  const PluginLibrary& Library() const { return *library_; }
  const PluginInfo& Info() const { return info_; }
  const std::optional<PluginExtendedInfo>& ExtendedInfo() const { return extendedInfo_; }
  const hostkit::Catalogue& Catalogue() const { return catalogue_; }

 private:
  EffectPlugin() = default;
  std::unique_ptr<PluginLibrary> library_;
  PluginInfo info_;
  std::optional<PluginExtendedInfo> extendedInfo_;
  hostkit::Catalogue catalogue_;
  bool initialised_ = false;
};

}  // namespace hostkit
