// Loading a plugin library and asking it the plugin-level questions.
#include "PluginLibrary.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "FFValues.h"
#include "PluginLog.h"

namespace hostkit {
namespace {

// Constructing a std::string from a null pointer is undefined, so null becomes empty text here.
std::string TextAt(const void* pointer) {
  return pointer ? std::string(static_cast<const char*>(pointer)) : std::string();
}

// Old hosts copy exactly 16 bytes of a parameter name; the plugin promises
// that much storage, so reading it is part of what a host test must do.
std::string FixedField16(const void* pointer) {
  if (!pointer) return {};
  // The 17th byte stays zero and ends the string when a name fills its 16 bytes without a
  // terminator. A shorter name ends at its own zero, whatever bytes follow it.
  char field[17] = {};
  std::memcpy(field, pointer, 16);
  return std::string(field);
}

// Reads a record field that need not be terminated: a 4-character id fills its 4 bytes completely,
// and the search then stops at the field's end instead of running into the next member.
std::string FixedText(const char* field, std::size_t size) {
  return std::string(field, std::find(field, field + size, '\0'));
}

// Shared by the codes that write text into a buffer of the host's. An empty optional means that
// the call failed; an empty string is a successful answer.
std::optional<std::string> ReadStringCode(const PluginLibrary& plugin, FFUInt32 code,
                                          FFInstanceID instance, FFUInt32 index) {
  std::vector<char> buffer(256, '\0');
  GetStringStruct request{};
  request.parameterNumber = index;
  request.stringBuffer.address = buffer.data();
  // The plugin is told of 255 bytes out of 256. Even if it fills them without a terminator, the
  // last zero remains and ends the string below.
  request.stringBuffer.maxToWrite = static_cast<FFUInt32>(buffer.size() - 1);
  if (!Succeeded(plugin.CallWithPointer(code, &request, instance))) return std::nullopt;
  return std::string(buffer.data());
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string* error) {
  // The constructor is private, so std::make_unique cannot reach it. The early returns below
  // destroy the half-built object through this pointer.
  std::unique_ptr<PluginLibrary> plugin(new PluginLibrary());
  plugin->path_ = path;
  plugin->library_ = DynamicLibrary::Open(path, error);
  if (!plugin->library_) return nullptr;
  plugin->plugMain_ = reinterpret_cast<FFPlugMainFunc>(plugin->library_->Symbol("plugMain"));
  if (!plugin->plugMain_) {
    if (error) *error = path + " is not an FFGL plugin: it exports no plugMain";
    return nullptr;
  }
  // Null is an accepted result here, unlike for plugMain: SetLogCallback() then does nothing and
  // returns false.
  plugin->setLogCallback_ =
      reinterpret_cast<FFSetLogCallbackFunc>(plugin->library_->Symbol("SetLogCallback"));
  // Before any other call, so that no line of the plugin's reaches the
  // process's standard output.
  plugin->SetLogCallback(&ReceivePluginLine);
  return plugin;
}

// The typed helpers below and the plugin-level questions all end in this one call; they differ
// only in how they pack the input value.
FFMixed PluginLibrary::Call(FFUInt32 code, FFMixed input, FFInstanceID instance) const {
  return plugMain_(code, input, instance);
}

FFMixed PluginLibrary::CallWithIndex(FFUInt32 code, FFUInt32 index, FFInstanceID instance) const {
  return Call(code, MixedFromUInt(index), instance);
}

FFMixed PluginLibrary::CallWithFloat(FFUInt32 code, float value, FFInstanceID instance) const {
  return Call(code, MixedFromFloat(value), instance);
}

FFMixed PluginLibrary::CallWithPointer(FFUInt32 code, const void* pointer,
                                       FFInstanceID instance) const {
  return Call(code, MixedFromPointer(pointer), instance);
}

// False means that the plugin exports no such function and that nothing was changed.
bool PluginLibrary::SetLogCallback(PFNLog callback) const {
  if (!setLogCallback_) return false;
  setLogCallback_(callback);
  return true;
}

std::optional<PluginInfo> PluginLibrary::Info() const {
  // The answer is a pointer to a record on the plugin's side. Its texts are copied into strings,
  // so the result does not depend on that memory later.
  const auto* record =
      static_cast<const PluginInfoStruct*>(PointerFromMixed(CallWithIndex(FF_GET_INFO, 0)));
  if (!record) return std::nullopt;
  PluginInfo info;
  info.apiMajor = record->APIMajorVersion;
  info.apiMinor = record->APIMinorVersion;
  info.uniqueId = FixedText(record->PluginUniqueID, sizeof record->PluginUniqueID);
  info.name = FixedText(record->PluginName, sizeof record->PluginName);
  info.type = record->PluginType;
  return info;
}

std::optional<PluginExtendedInfo> PluginLibrary::ExtendedInfo() const {
  const auto* record = static_cast<const PluginExtendedInfoStruct*>(
      PointerFromMixed(CallWithIndex(FF_GET_EXTENDED_INFO, 0)));
  if (!record) return std::nullopt;
  PluginExtendedInfo info;
  info.majorVersion = record->PluginMajorVersion;
  info.minorVersion = record->PluginMinorVersion;
  info.description = TextAt(record->Description);
  info.about = TextAt(record->About);
  return info;
}

// A failure is not singled out: its code comes back as a plain number, and the caller has to
// compare.
FFUInt32 PluginLibrary::Capability(FFUInt32 capability) const {
  return CallWithIndex(FF_GET_PLUGIN_CAPS, capability).UIntValue;
}

bool PluginLibrary::Initialise() const { return Succeeded(CallWithIndex(FF_INITIALISE_V2, 0)); }

bool PluginLibrary::Deinitialise() const { return Succeeded(CallWithIndex(FF_DEINITIALISE, 0)); }

std::optional<std::string> ReadDisplayName(const PluginLibrary& plugin, FFInstanceID instance,
                                           FFUInt32 index) {
  return ReadStringCode(plugin, FF_GET_PARAM_DISPLAY_NAME, instance, index);
}

// Asks parameter by parameter. A missing count, name, type or option count ends the reading with
// an error and drops what was gathered; a missing range, group or display name only leaves a
// fallback in place. The instance goes along only with the questions on visibility, options and
// display names.
std::optional<Catalogue> PluginLibrary::ReadCatalogue(std::string* error,
                                                      FFInstanceID instance) const {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return std::optional<Catalogue>();
  };
  const FFMixed count = CallWithIndex(FF_GET_NUM_PARAMETERS, 0);
  if (Failed(count)) return fail("the plugin does not report its parameter count");
  std::vector<ParameterInfo> parameters;
  // A count of 0 skips the loop and gives an empty catalogue, which is a success and not an empty
  // optional.
  for (FFUInt32 i = 0; i < count.UIntValue; ++i) {
    ParameterInfo p;
    p.index = i;
    const void* name = PointerFromMixed(CallWithIndex(FF_GET_PARAMETER_NAME, i));
    if (!name) return fail("the plugin gives no name for parameter " + std::to_string(i));
    p.name = TextAt(name);
    // A 20-character name keeps its 20 characters in `name` but only the first 16 here, as an old
    // host would see it.
    p.nameField = FixedField16(name);
    const FFMixed type = CallWithIndex(FF_GET_PARAMETER_TYPE, i);
    if (Failed(type)) return fail("the plugin gives no type for parameter " + p.name);
    p.type = type.UIntValue;
    // The answer is read as a float, which suits neither text nor file parameters; these keep the
    // default value that ParameterInfo starts with.
    if (p.type != FF_TYPE_TEXT && p.type != FF_TYPE_FILE)
      p.defaultValue = FloatFromMixed(CallWithIndex(FF_GET_PARAMETER_DEFAULT, i));
    GetRangeStruct range{};
    range.parameterNumber = i;
    // When the plugin reports no range, the minimum and maximum stay as ParameterInfo sets them.
    if (Succeeded(CallWithPointer(FF_GET_RANGE, &range))) {
      p.minimum = range.range.min;
      p.maximum = range.range.max;
    }
    p.group = ReadStringCode(*this, FF_GET_PARAM_GROUP, nullptr, i).value_or("");
    // Only an answer of exactly 1 counts as visible, so a failure code reads as hidden.
    p.visible = CallWithIndex(FF_GET_PRAMETER_VISIBILITY, i, instance).UIntValue == 1;
    p.usage = CallWithIndex(FF_GET_PARAMETER_USAGE, i).UIntValue;
    if (p.type == FF_TYPE_OPTION) {
      const FFMixed elements = CallWithIndex(FF_GET_NUM_PARAMETER_ELEMENTS, i, instance);
      if (Failed(elements)) return fail("the plugin gives no option count for " + p.name);
      for (FFUInt32 e = 0; e < elements.UIntValue; ++e) {
        // The request names the parameter first and the element second; the same record serves for
        // both the label and the value.
        GetParameterElementNameStruct element{i, e};
        OptionElement option;
        option.label = TextAt(
            PointerFromMixed(CallWithPointer(FF_GET_PARAMETER_ELEMENT_NAME, &element, instance)));
        option.value =
            FloatFromMixed(CallWithPointer(FF_GET_PARAMETER_ELEMENT_VALUE, &element, instance));
        p.options.push_back(option);
      }
    }
    std::optional<std::string> display;
    // Without an instance the plugin is not asked. The fallback below also covers an instance
    // whose call fails: "blur_size" then shows as "blur size".
    if (instance) display = ReadDisplayName(*this, instance, i);
    if (display) {
      p.displayName = *display;
    } else {
      p.displayName = p.name;
      std::replace(p.displayName.begin(), p.displayName.end(), '_', ' ');
    }
    parameters.push_back(std::move(p));
  }
  return Catalogue(std::move(parameters));
}

}  // namespace hostkit
