/*
 * Answers host calls one at a time under the process lock. Dispatch tries three groups in turn:
 * codes that need no instance, catalogue codes, and codes that need a live instance. The
 * prototype, a plugin object made on demand, supplies the catalogue when there is no instance and
 * the defaults that a new one starts from. Instances belong to the registry between Instantiate,
 * which adds them as its last step, and DeInstantiate, which takes them out as its first.
 */
#include "host/Dispatch.h"

#include <memory>

#include "host/Answers.h"
#include "host/CatalogueAnswers.h"
#include "host/FFGLPlugin.h"
#include "host/GLLoader.h"
#include "host/InstanceAnswers.h"
#include "host/InstanceRegistry.h"
#include "host/PluginInfo.h"
#include "host/ProcessLock.h"

namespace orvo::host {
namespace {

std::unique_ptr<CFFGLPlugin> prototype;

CFFGLPlugin* Prototype() {
  // Made on first need, and again if a call needs it after Deinitialise. A failed attempt is not
  // remembered, so the next call tries once more.
  if (!prototype) {
    PluginFactory factory = GetFactory();
    if (!GetInfo() || !factory) return nullptr;
    prototype.reset(factory());
  }
  return prototype.get();
}

// Every parameter of a new instance starts at the prototype's default.
bool ApplyDefaults(const CFFGLPlugin& proto, CFFGLPlugin& instance) {
  for (FFUInt32 i = 0; i < proto.GetNumParams(); ++i) {
    const ParameterInfo* info = proto.FindParamInfo(i);
    // info cannot be null here, as i stays below the count of the same catalogue. Defaults go
    // through the virtual setters, so an instance can refuse one and thereby stop its own
    // creation.
    const FFResult r = IsTextType(info->type)
                           ? instance.SetTextParameter(i, info->defaultText.c_str())
                           : instance.SetFloatParameter(i, info->defaultValue);
    if (r == FF_FAIL) return false;
  }
  return true;
}

FFMixed Instantiate(const FFGLViewportStruct* viewport) {
  if (!GetInfo() || !viewport) return Result(FF_FAIL);
  CFFGLPlugin* proto = Prototype();
  if (!proto) return Result(FF_FAIL);
  std::unique_ptr<CFFGLPlugin> instance(GetFactory()());
  if (!instance || !ApplyDefaults(*proto, *instance)) return Result(FF_FAIL);
  // The entry points must be loaded before InitGL, which may call them. Until AddInstance takes
  // over, the unique_ptr destroys the instance on each failed return.
  if (!LoadGLEntryPoints()) return Result(FF_FAIL);
  if (instance->InitGL(viewport) != FF_SUCCESS) return Result(FF_FAIL);
  return Pointer(AddInstance(std::move(instance)));
}

FFMixed DeInstantiate(FFInstanceID handle) {
  // Taking the instance out first makes the handle dead at once; the object itself lives until
  // this function returns, after DeInitGL.
  std::unique_ptr<CFFGLPlugin> instance = TakeInstance(handle);
  if (!instance) return Result(FF_FAIL);
  // An instance that is still connected gets its Disconnect before its GL side is torn down.
  if (instance->IsConnected()) {
    instance->Disconnect();
    instance->SetConnected(false);
  }
  instance->DeInitGL();
  return Result(FF_SUCCESS);
}

FFMixed Deinitialise() {
  if (!GetInfo()) return Result(FF_FAIL);
  prototype.reset();
  return Result(FF_SUCCESS);
}

FFMixed Capability(FFUInt32 cap) {
  const bool offered = cap == FF_CAP_SET_TIME || cap == FF_CAP_MINIMUM_INPUT_FRAMES ||
                       cap == FF_CAP_MAXIMUM_INPUT_FRAMES;
  return Result(offered ? 1u : 0u);
}

FFMixed Thumbnail(GetThumbnailStruct* thumbnail) {
  if (thumbnail) {
    // Zeroed although the call fails, so a host that ignores the result sees an empty picture and
    // not stale sizes.
    thumbnail->width = 0;
    thumbnail->height = 0;
  }
  return Result(FF_FAIL);
}

// The codes that need no instance and read no catalogue.
bool PluginCode(FFUInt32 code, FFMixed input, FFMixed* out) {
  switch (code) {
    case FF_GET_INFO: *out = GetInfo() ? Pointer(GetInfo()) : Result(FF_FAIL); return true;
    case FF_GET_EXTENDED_INFO:
      *out = GetExtendedInfo() ? Pointer(GetExtendedInfo()) : Result(FF_FAIL);
      return true;
    case FF_INITIALISE_V2: *out = Result(Prototype() ? FF_SUCCESS : FF_FAIL); return true;
    case FF_DEINITIALISE: *out = Deinitialise(); return true;
    case FF_INSTANTIATE_GL:
      *out = Instantiate(static_cast<const FFGLViewportStruct*>(input.PointerValue));
      return true;
    case FF_GET_PLUGIN_CAPS: *out = Capability(input.UIntValue); return true;
    case FF_GET_THUMBNAIL:
      *out = Thumbnail(static_cast<GetThumbnailStruct*>(input.PointerValue));
      return true;
    case FF_GET_PLUGIN_SHORT_NAME:
    case FF_GET_FILE_PARAMETER_EXTENSION: *out = Pointer(nullptr); return true;
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
    case FF_GET_NUM_ELEMENT_SEPARATORS: *out = Result(0); return true;
    case FF_GET_SEPARATOR_ELEMENT_INDEX: *out = Result(FF_FAIL); return true;
    default: return false;
  }
}

FFMixed CatalogueCode(FFUInt32 code, FFMixed input, const CFFGLPlugin* instance) {
  const CFFGLPluginManager* catalogue =
      instance && ReadsPassedInstance(code) ? instance : Prototype();
  if (!catalogue) return NoCatalogueAnswer(code);
  return CatalogueAnswer(code, input, *catalogue);
}

}  // namespace

FFMixed Dispatch(FFUInt32 code, FFMixed input, FFInstanceID instanceID) {
  // The mutex is recursive, so a call that re-enters on the same thread while another is being
  // answered does not deadlock.
  std::lock_guard<std::recursive_mutex> lock(ProcessMutex());
  FFMixed out;
  if (PluginCode(code, input, &out)) return out;
  // A handle that names no live instance (destroyed, or never handed out)
  // counts as none: nothing is ever read through it.
  CFFGLPlugin* instance = FindInstance(instanceID);
  // Tested before the null check below, because these codes have an answer without an instance.
  if (IsCatalogueCode(code)) return CatalogueCode(code, input, instance);
  if (!instance) return Result(FF_FAIL);
  if (code == FF_DEINSTANTIATE_GL) return DeInstantiate(instanceID);
  return InstanceAnswer(code, input, *instance);
}

}  // namespace orvo::host
