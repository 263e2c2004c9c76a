// One loaded FFGL plugin library: its entry points, raw calls for every
// function code, and the typed plugin-level questions a host asks before it
// makes any instance.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Catalogue.h"
#include "DynamicLibrary.h"
#include "FFGLInterface.h"

namespace hostkit {

struct PluginInfo {
  FFUInt32 apiMajor = 0;
  FFUInt32 apiMinor = 0;
  std::string uniqueId;  // up to 4 characters
  std::string name;      // up to 16 characters
  FFUInt32 type = FF_EFFECT;
};

struct PluginExtendedInfo {
  FFUInt32 majorVersion = 0;
  FFUInt32 minorVersion = 0;
  std::string description;
  std::string about;
};

class PluginLibrary {
 public:
  // Loads the library and resolves plugMain (required) and SetLogCallback
  // (optional; when exported, ReceivePluginLine becomes the plugin's log
  // function, see PluginLog.h). Null with a clear reason in *error when
  // either step fails.
  static std::unique_ptr<PluginLibrary> Load(const std::string& path, std::string* error);
  ~PluginLibrary() = default;
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  const std::string& Path() const { return path_; }

  // Raw access, for every code including those that must fail.
  FFMixed Call(FFUInt32 code, FFMixed input, FFInstanceID instance = nullptr) const;
  FFMixed CallWithIndex(FFUInt32 code, FFUInt32 index, FFInstanceID instance = nullptr) const;
  FFMixed CallWithFloat(FFUInt32 code, float value, FFInstanceID instance = nullptr) const;
  FFMixed CallWithPointer(FFUInt32 code, const void* pointer,
                          FFInstanceID instance = nullptr) const;

  bool HasSetLogCallback() const { return setLogCallback_ != nullptr; }
  // Replaces the log function Load() gave (null: none, and the plugin falls
  // back to standard output).
  bool SetLogCallback(PFNLog callback) const;

  std::optional<PluginInfo> Info() const;                  // code 0
  std::optional<PluginExtendedInfo> ExtendedInfo() const;  // code 13
  FFUInt32 Capability(FFUInt32 capability) const;          // code 10, raw answer
  bool Initialise() const;                                 // code 34
  bool Deinitialise() const;                               // code 2

  // The whole catalogue (codes 4, 5, 15, 6, 41, 50, 45, 32; 31, 35, 36 for
  // options). With an instance the display names come from code 51; without
  // one they are the names with "_" turned into blanks.
  std::optional<Catalogue> ReadCatalogue(std::string* error, FFInstanceID instance = nullptr) const;

 private:
  PluginLibrary() = default;
  std::string path_;
  std::unique_ptr<DynamicLibrary> library_;
  FFPlugMainFunc plugMain_ = nullptr;
  FFSetLogCallbackFunc setLogCallback_ = nullptr;
};

// Reads a parameter's display name through code 51 into a zeroed buffer.
std::optional<std::string> ReadDisplayName(const PluginLibrary& plugin, FFInstanceID instance,
                                           FFUInt32 index);

}  // namespace hostkit
