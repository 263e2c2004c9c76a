/*
 * Turns a host call on one live instance into calls on the plugin object and packs the outcome
 * into an FFMixed. InstanceAnswer picks the case by function code and reads the input either as a
 * number or as a pointer to the record that code carries. The helpers that take a record refuse a
 * null one with FF_FAIL before reading it. Where a parameter may hold text, its ParameterInfo is
 * looked up first, because the type there decides between the text and the float path.
 */
#include "host/InstanceAnswers.h"

#include "host/Answers.h"
#include "host/FFGLPlugin.h"

namespace orvo::host {
namespace {

// Text types are refused, and a null string from the instance becomes FF_FAIL, so the host gets
// either a usable pointer or a failure code.
FFMixed ParameterDisplay(CFFGLPlugin& instance, FFUInt32 index) {
  const ParameterInfo* info = instance.FindParamInfo(index);
  if (!info || IsTextType(info->type)) return Result(FF_FAIL);
  const char* text = instance.GetParameterDisplay(index);
  return text ? Pointer(text) : Result(FF_FAIL);
}

FFMixed SetParameter(CFFGLPlugin& instance, const SetParameterStruct* request) {
  if (!request) return Result(FF_FAIL);
  const FFUInt32 index = request->ParameterNumber;
  const ParameterInfo* info = instance.FindParamInfo(index);
  if (info && IsTextType(info->type))
    return Result(instance.SetTextParameter(
        index, static_cast<const char*>(request->NewParameterValue.PointerValue)));
  // An index without a ParameterInfo also comes here and is left to the instance to judge;
  // ffglqs::Plugin answers FF_FAIL for an index past its parameters.
  return Result(instance.SetFloatParameter(index, FloatFrom(request->NewParameterValue)));
}

FFMixed GetParameter(CFFGLPlugin& instance, FFUInt32 index) {
  const ParameterInfo* info = instance.FindParamInfo(index);
  if (info && IsTextType(info->type)) return Pointer(instance.GetTextParameter(index));
  // An unknown index is not reported as a failure: ffglqs::Plugin returns 0.0 for it, which goes
  // back like any stored value.
  return FloatBits(instance.GetFloatParameter(index));
}

FFMixed SetElementValue(CFFGLPlugin& instance, const SetParameterElementValueStruct* request) {
  ParameterInfo* info = request ? instance.FindParamInfo(request->ParameterNumber) : nullptr;
  // ElementNumber is a position in the list, so with three elements 2 is the last one accepted.
  if (!info || request->ElementNumber >= info->elements.size()) return Result(FF_FAIL);
  info->elements[request->ElementNumber].value = FloatFrom(request->NewParameterValue);
  return Result(FF_SUCCESS);
}

FFMixed DisplayName(CFFGLPlugin& instance, const GetStringStruct* request) {
  const ParameterInfo* info = request ? instance.FindParamInfo(request->parameterNumber) : nullptr;
  if (!info) return Result(FF_FAIL);
  return Result(CopyToHostBuffer(request, info->displayName));
}

// With no array: the number of parameters with pending events. With an
// array: copies up to its capacity, consumes them and writes back the number.
FFMixed ParameterEvents(CFFGLPlugin& instance, GetParamEventsStruct* request) {
  if (!request) return Result(FF_FAIL);
  FFUInt32 counted = 0;
  for (FFUInt32 i = 0; i < instance.GetNumParams(); ++i) {
    ParameterInfo* info = instance.FindParamInfo(i);
    if (!info->pendingEvents) continue;
    if (request->events) {
      // Stopping before the flags are cleared keeps the surplus for a later call. With room for 2
      // and events pending on parameters 0, 3 and 5, this call hands over 0 and 3 and leaves 5
      // pending.
      if (counted == request->numEvents) break;
      request->events[counted] = ParamEventStruct{i, info->pendingEvents};
      info->pendingEvents = 0;
    }
    ++counted;
  }
  request->numEvents = counted;
  return Result(FF_SUCCESS);
}

// The hook is called before the flag is set, so Connect and Disconnect run while the old state
// still stands.
void SetConnected(CFFGLPlugin& instance, bool connected) {
  if (connected)
    instance.Connect();
  else
    instance.Disconnect();
  instance.SetConnected(connected);
}

FFMixed ProcessFrame(CFFGLPlugin& instance, ProcessOpenGLStruct* frame) {
  if (!frame) return Result(FF_FAIL);
  // A frame may arrive without FF_CONNECT before it; the instance is then connected here, so
  // Connect has run before ProcessOpenGL.
  if (!instance.IsConnected()) SetConnected(instance, true);
  return Result(instance.ProcessOpenGL(frame));
}

FFMixed SetTime(CFFGLPlugin& instance, const double* seconds) {
  return Result(seconds ? instance.SetTime(*seconds) : FF_FAIL);
}

FFMixed Resize(CFFGLPlugin& instance, const FFGLViewportStruct* viewport) {
  return Result(viewport ? instance.Resize(viewport) : FF_FAIL);
}

FFMixed SetBeat(CFFGLPlugin& instance, const SetBeatinfoStruct* beat) {
  if (!beat) return Result(FF_FAIL);
  // SetBeatInfo gives no result to pass on, so success only means that the record was there.
  instance.SetBeatInfo(beat->bpm, beat->barPhase);
  return Result(FF_SUCCESS);
}

FFMixed SetHostInfo(CFFGLPlugin& instance, const SetHostinfoStruct* host) {
  if (!host) return Result(FF_FAIL);
  instance.SetHostInfo(host->name, host->version);
  return Result(FF_SUCCESS);
}

// Nothing checks that the pointer really leads to a Record, so each case of the switch must name
// the type that belongs to its code.
template <typename Record>
Record* As(FFMixed input) {
  return static_cast<Record*>(input.PointerValue);
}

}  // namespace

FFMixed InstanceAnswer(FFUInt32 code, FFMixed input, CFFGLPlugin& instance) {
  // An index or a sample rate for the codes that carry a number; the cases that take a record
  // ignore it.
  const FFUInt32 value = input.UIntValue;
  switch (code) {
    case FF_GET_PARAMETER_DISPLAY: return ParameterDisplay(instance, value);
    case FF_SET_PARAMETER: return SetParameter(instance, As<const SetParameterStruct>(input));
    case FF_GET_PARAMETER: return GetParameter(instance, value);
    case FF_GET_INPUT_STATUS: return Result(instance.GetInputStatus(value));
    case FF_PROCESS_OPENGL: return ProcessFrame(instance, As<ProcessOpenGLStruct>(input));
    case FF_SET_TIME: return SetTime(instance, As<const double>(input));
    case FF_CONNECT: SetConnected(instance, true); return Result(FF_SUCCESS);
    case FF_DISCONNECT: SetConnected(instance, false); return Result(FF_SUCCESS);
    case FF_RESIZE: return Resize(instance, As<const FFGLViewportStruct>(input));
    case FF_SET_PARAMETER_ELEMENT_VALUE:
      return SetElementValue(instance, As<const SetParameterElementValueStruct>(input));
    case FF_SET_BEATINFO: return SetBeat(instance, As<const SetBeatinfoStruct>(input));
    case FF_SET_HOSTINFO: return SetHostInfo(instance, As<const SetHostinfoStruct>(input));
    case FF_SET_SAMPLERATE: instance.SetSampleRate(value); return Result(FF_SUCCESS);
    case FF_GET_PARAMETER_EVENTS: return ParameterEvents(instance, As<GetParamEventsStruct>(input));
    case FF_GET_PARAM_DISPLAY_NAME: return DisplayName(instance, As<const GetStringStruct>(input));
    case FF_ENABLE_PLUGIN_CAP:  // no optional capability is offered
    default: return Result(FF_FAIL);
  }
}

}  // namespace orvo::host
