#include "host/Dispatch.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "host/FFGLPlugin.h"
#include "host/GLLoader.h"
#include "host/PluginInfo.h"

namespace orvo::host {
namespace {

PFNLog logCallback = nullptr;
std::unique_ptr<CFFGLPlugin> prototype;

FFMixed Result(FFUInt32 value) {
  FFMixed r;
  r.PointerValue = nullptr;  // clears the upper half
  r.UIntValue = value;
  return r;
}
FFMixed Pointer(const void* p) {
  FFMixed r;
  r.PointerValue = const_cast<void*>(p);
  return r;
}
FFMixed FloatBits(float f) {
  FFUInt32 bits;
  std::memcpy(&bits, &f, sizeof(bits));
  return Result(bits);
}
float FloatFrom(FFMixed value) {
  float f;
  std::memcpy(&f, &value.UIntValue, sizeof(f));
  return f;
}

CFFGLPlugin* Prototype() {
  if (!prototype) {
    PluginFactory factory = GetFactory();
    if (!GetInfo() || !factory) return nullptr;
    prototype.reset(factory());
  }
  return prototype.get();
}

// The catalogue to answer from: the instance's for the codes that read it,
// else the prototype's.
const CFFGLPluginManager* Catalogue(CFFGLPlugin* instance, bool instanceFirst) {
  if (instanceFirst && instance) return instance;
  return Prototype();
}

bool IsTextType(FFUInt32 type) { return type == FF_TYPE_TEXT || type == FF_TYPE_FILE; }

FFMixed Instantiate(const FFGLViewportStruct* viewport) {
  if (!GetInfo() || !viewport) return Result(FF_FAIL);
  CFFGLPlugin* proto = Prototype();
  if (!proto) return Result(FF_FAIL);
  std::unique_ptr<CFFGLPlugin> instance(GetFactory()());
  if (!instance) return Result(FF_FAIL);
  for (FFUInt32 i = 0; i < proto->GetNumParams(); ++i) {
    const ParameterInfo* info = proto->FindParamInfo(i);
    const FFResult r = IsTextType(info->type)
                           ? instance->SetTextParameter(i, info->defaultText.c_str())
                           : instance->SetFloatParameter(i, info->defaultValue);
    if (r == FF_FAIL) return Result(FF_FAIL);
  }
  if (!LoadGLEntryPoints()) return Result(FF_FAIL);
  if (instance->InitGL(viewport) != FF_SUCCESS) return Result(FF_FAIL);
  return Pointer(instance.release());
}

FFMixed DeInstantiate(CFFGLPlugin* instance) {
  if (instance->IsConnected()) {
    instance->Disconnect();
    instance->SetConnected(false);
  }
  instance->DeInitGL();
  delete instance;
  return Result(FF_SUCCESS);
}

// Copies a text into a host buffer, cut to what the host allows; no terminator.
FFMixed CopyToHostBuffer(const GetStringStruct* request, const std::string& text) {
  if (!request || !request->stringBuffer.address) return Result(FF_FAIL);
  const std::size_t n = std::min<std::size_t>(text.size(), request->stringBuffer.maxToWrite);
  std::memcpy(request->stringBuffer.address, text.data(), n);
  return Result(FF_SUCCESS);
}

FFMixed GetParamEvents(CFFGLPlugin* instance, GetParamEventsStruct* request) {
  if (!request) return Result(FF_FAIL);
  if (!request->events) {
    FFUInt32 pending = 0;
    for (FFUInt32 i = 0; i < instance->GetNumParams(); ++i)
      if (instance->FindParamInfo(i)->pendingEvents) ++pending;
    request->numEvents = pending;
    return Result(FF_SUCCESS);
  }
  FFUInt32 copied = 0;
  for (FFUInt32 i = 0; i < instance->GetNumParams() && copied < request->numEvents; ++i) {
    ParameterInfo* info = instance->FindParamInfo(i);
    if (!info->pendingEvents) continue;
    request->events[copied].ParameterNumber = i;
    request->events[copied].eventFlags = info->pendingEvents;
    info->pendingEvents = 0;
    ++copied;
  }
  request->numEvents = copied;
  return Result(FF_SUCCESS);
}

FFMixed Capability(FFUInt32 cap) {
  switch (cap) {
    case FF_CAP_SET_TIME:
    case FF_CAP_MINIMUM_INPUT_FRAMES:
    case FF_CAP_MAXIMUM_INPUT_FRAMES:
      return Result(1);
    default:
      return Result(0);
  }
}

// Codes that need no instance.
bool GlobalCode(FFUInt32 code, FFMixed input, CFFGLPlugin* instance, FFMixed* out) {
  const FFUInt32 index = input.UIntValue;
  switch (code) {
    case FF_GET_INFO:
      *out = GetInfo() ? Pointer(GetInfo()) : Result(FF_FAIL);
      return true;
    case FF_DEINITIALISE:
      if (!GetInfo()) {
        *out = Result(FF_FAIL);
        return true;
      }
      prototype.reset();
      *out = Result(FF_SUCCESS);
      return true;
    case FF_INITIALISE_V2:
      *out = Result(Prototype() ? FF_SUCCESS : FF_FAIL);
      return true;
    case FF_GET_EXTENDED_INFO:
      *out = GetExtendedInfo() ? Pointer(GetExtendedInfo()) : Result(FF_FAIL);
      return true;
    case FF_GET_PLUGIN_CAPS:
      *out = Capability(index);
      return true;
    case FF_GET_PLUGIN_SHORT_NAME:
    case FF_GET_FILE_PARAMETER_EXTENSION:
      *out = Pointer(nullptr);
      return true;
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
    case FF_GET_NUM_ELEMENT_SEPARATORS:
      *out = Result(0);
      return true;
    case FF_GET_SEPARATOR_ELEMENT_INDEX:
      *out = Result(FF_FAIL);
      return true;
    case FF_GET_THUMBNAIL: {
      if (auto* t = static_cast<GetThumbnailStruct*>(input.PointerValue)) {
        t->width = 0;
        t->height = 0;
      }
      *out = Result(FF_FAIL);
      return true;
    }
    case FF_INSTANTIATE_GL:
      *out = Instantiate(static_cast<const FFGLViewportStruct*>(input.PointerValue));
      return true;
    default:
      break;
  }

  // Catalogue questions.
  const bool readsInstance = code == FF_GET_NUM_PARAMETER_ELEMENTS ||
                             code == FF_GET_PARAMETER_ELEMENT_NAME ||
                             code == FF_GET_PARAMETER_ELEMENT_VALUE ||
                             code == FF_GET_PRAMETER_VISIBILITY;
  switch (code) {
    case FF_GET_NUM_PARAMETERS:
    case FF_GET_PARAMETER_NAME:
    case FF_GET_PARAMETER_DEFAULT:
    case FF_GET_PARAMETER_TYPE:
    case FF_GET_NUM_PARAMETER_ELEMENTS:
    case FF_GET_PARAMETER_USAGE:
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
    case FF_GET_RANGE:
    case FF_GET_PRAMETER_VISIBILITY:
    case FF_GET_PARAM_GROUP:
      break;
    default:
      return false;
  }
  const CFFGLPluginManager* catalogue = Catalogue(instance, readsInstance);
  if (!catalogue) {
    *out = (code == FF_GET_PARAMETER_NAME || code == FF_GET_PARAMETER_ELEMENT_NAME)
               ? Pointer(nullptr)
               : Result(FF_FAIL);
    return true;
  }
  switch (code) {
    case FF_GET_NUM_PARAMETERS:
      *out = Result(catalogue->GetNumParams());
      return true;
    case FF_GET_PARAMETER_NAME: {
      const ParameterInfo* info = catalogue->FindParamInfo(index);
      *out = Pointer(info ? info->name.c_str() : nullptr);
      return true;
    }
    case FF_GET_PARAMETER_DEFAULT: {
      const ParameterInfo* info = catalogue->FindParamInfo(index);
      if (!info) *out = Result(FF_FAIL);
      else if (IsTextType(info->type)) *out = Pointer(info->defaultText.c_str());
      else *out = FloatBits(info->defaultValue);
      return true;
    }
    case FF_GET_PARAMETER_TYPE: {
      const ParameterInfo* info = catalogue->FindParamInfo(index);
      *out = Result(info ? info->type : FF_FAIL);
      return true;
    }
    case FF_GET_NUM_PARAMETER_ELEMENTS: {
      const ParameterInfo* info = catalogue->FindParamInfo(index);
      *out = Result(info ? static_cast<FFUInt32>(info->elements.size()) : FF_FAIL);
      return true;
    }
    case FF_GET_PARAMETER_USAGE: {
      const ParameterInfo* info = catalogue->FindParamInfo(index);
      *out = Result(info ? info->usage : FF_FAIL);
      return true;
    }
    case FF_GET_PRAMETER_VISIBILITY: {
      const ParameterInfo* info = catalogue->FindParamInfo(index);
      *out = Result(info ? (info->visible ? 1u : 0u) : FF_FAIL);
      return true;
    }
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
      const auto* request = static_cast<const GetParameterElementNameStruct*>(input.PointerValue);
      const ParameterInfo* info = request ? catalogue->FindParamInfo(request->ParameterNumber)
                                          : nullptr;
      const bool inRange = info && request->ElementNumber < info->elements.size();
      if (code == FF_GET_PARAMETER_ELEMENT_NAME)
        *out = Pointer(inRange ? info->elements[request->ElementNumber].label.c_str() : nullptr);
      else
        *out = inRange ? FloatBits(info->elements[request->ElementNumber].value)
                       : Result(FF_FAIL);
      return true;
    }
    case FF_GET_RANGE: {
      auto* request = static_cast<GetRangeStruct*>(input.PointerValue);
      if (!request) {
        *out = Result(FF_FAIL);
        return true;
      }
      const ParameterInfo* info = catalogue->FindParamInfo(request->parameterNumber);
      request->range = info ? info->range : RangeStruct{0.0f, 1.0f};
      *out = Result(FF_SUCCESS);
      return true;
    }
    case FF_GET_PARAM_GROUP: {
      const auto* request = static_cast<const GetStringStruct*>(input.PointerValue);
      const ParameterInfo* info = request ? catalogue->FindParamInfo(request->parameterNumber)
                                          : nullptr;
      *out = CopyToHostBuffer(request, info ? info->group : std::string());
      return true;
    }
    default:
      return false;
  }
}

FFMixed InstanceCode(FFUInt32 code, FFMixed input, CFFGLPlugin* instance) {
  const FFUInt32 index = input.UIntValue;
  switch (code) {
    case FF_GET_PARAMETER_DISPLAY: {
      const ParameterInfo* info = instance->FindParamInfo(index);
      if (!info || IsTextType(info->type)) return Result(FF_FAIL);
      const char* text = instance->GetParameterDisplay(index);
      return text ? Pointer(text) : Result(FF_FAIL);
    }
    case FF_SET_PARAMETER: {
      const auto* request = static_cast<const SetParameterStruct*>(input.PointerValue);
      if (!request) return Result(FF_FAIL);
      const ParameterInfo* info = instance->FindParamInfo(request->ParameterNumber);
      if (info && IsTextType(info->type))
        return Result(instance->SetTextParameter(
            request->ParameterNumber,
            static_cast<const char*>(request->NewParameterValue.PointerValue)));
      return Result(
          instance->SetFloatParameter(request->ParameterNumber, FloatFrom(request->NewParameterValue)));
    }
    case FF_GET_PARAMETER: {
      const ParameterInfo* info = instance->FindParamInfo(index);
      if (info && IsTextType(info->type)) return Pointer(instance->GetTextParameter(index));
      return FloatBits(instance->GetFloatParameter(index));
    }
    case FF_GET_INPUT_STATUS:
      return Result(instance->GetInputStatus(index));
    case FF_PROCESS_OPENGL: {
      auto* frame = static_cast<ProcessOpenGLStruct*>(input.PointerValue);
      if (!frame) return Result(FF_FAIL);
      if (!instance->IsConnected()) {
        instance->Connect();
        instance->SetConnected(true);
      }
      return Result(instance->ProcessOpenGL(frame));
    }
    case FF_DEINSTANTIATE_GL:
      return DeInstantiate(instance);
    case FF_SET_TIME: {
      const auto* time = static_cast<const double*>(input.PointerValue);
      if (!time) return Result(FF_FAIL);
      return Result(instance->SetTime(*time));
    }
    case FF_CONNECT:
      instance->Connect();
      instance->SetConnected(true);
      return Result(FF_SUCCESS);
    case FF_DISCONNECT:
      instance->Disconnect();
      instance->SetConnected(false);
      return Result(FF_SUCCESS);
    case FF_RESIZE: {
      const auto* viewport = static_cast<const FFGLViewportStruct*>(input.PointerValue);
      if (!viewport) return Result(FF_FAIL);
      return Result(instance->Resize(viewport));
    }
    case FF_SET_PARAMETER_ELEMENT_VALUE: {
      const auto* request = static_cast<const SetParameterElementValueStruct*>(input.PointerValue);
      ParameterInfo* info = request ? instance->FindParamInfo(request->ParameterNumber) : nullptr;
      if (!info || request->ElementNumber >= info->elements.size()) return Result(FF_FAIL);
      info->elements[request->ElementNumber].value = FloatFrom(request->NewParameterValue);
      return Result(FF_SUCCESS);
    }
    case FF_SET_BEATINFO: {
      const auto* beat = static_cast<const SetBeatinfoStruct*>(input.PointerValue);
      if (!beat) return Result(FF_FAIL);
      instance->SetBeatInfo(beat->bpm, beat->barPhase);
      return Result(FF_SUCCESS);
    }
    case FF_SET_HOSTINFO: {
      const auto* host = static_cast<const SetHostinfoStruct*>(input.PointerValue);
      if (!host) return Result(FF_FAIL);
      instance->SetHostInfo(host->name, host->version);
      return Result(FF_SUCCESS);
    }
    case FF_SET_SAMPLERATE:
      instance->SetSampleRate(input.UIntValue);
      return Result(FF_SUCCESS);
    case FF_GET_PARAMETER_EVENTS:
      return GetParamEvents(instance, static_cast<GetParamEventsStruct*>(input.PointerValue));
    case FF_ENABLE_PLUGIN_CAP:
      return Result(FF_FAIL);
    case FF_GET_PARAM_DISPLAY_NAME: {
      const auto* request = static_cast<const GetStringStruct*>(input.PointerValue);
      const ParameterInfo* info = request ? instance->FindParamInfo(request->parameterNumber)
                                          : nullptr;
      if (!info) return Result(FF_FAIL);
      return CopyToHostBuffer(request, info->displayName);
    }
    default:
      return Result(FF_FAIL);
  }
}

}  // namespace

FFMixed Dispatch(FFUInt32 code, FFMixed input, FFInstanceID instanceID) {
  auto* instance = static_cast<CFFGLPlugin*>(instanceID);
  FFMixed out;
  if (GlobalCode(code, input, instance, &out)) return out;
  if (!instance) return Result(FF_FAIL);
  return InstanceCode(code, input, instance);
}

void StoreLogCallback(PFNLog callback) { logCallback = callback; }
PFNLog StoredLogCallback() { return logCallback; }

}  // namespace orvo::host
