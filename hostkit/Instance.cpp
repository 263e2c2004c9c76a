// Driving one plugin instance.
#include "Instance.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "FFValues.h"
#include "PluginLog.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <EGL/egl.h>
#endif

namespace hostkit {

// Builds one line with parts only for what went wrong: a plugin that succeeds but leaves error
// 1282 and one state change gives "result success, GL error 0x502, " and then that change. The
// switch back to decimal keeps hex from reaching later output.
std::string FrameReport::Describe() const {
  std::ostringstream out;
  out << "result " << (Succeeded() ? "success" : "failure");
  if (glError) out << ", GL error 0x" << std::hex << glError << std::dec;
  for (const auto& change : stateChanges) out << ", " << change;
  return out.str();
}

// Keeps a reference to the library, so the PluginLibrary must outlive the instance. The context
// and display current now are remembered because the destructor has to return to them.
Instance::Instance(const PluginLibrary& plugin, FFInstanceID handle, int width, int height)
    : plugin_(plugin), handle_(handle), width_(width), height_(height) {
#if defined(_WIN32)
  glContext_ = wglGetCurrentContext();
  glDisplay_ = wglGetCurrentDC();
#else
  glContext_ = eglGetCurrentContext();
  glDisplay_ = eglGetCurrentDisplay();
#endif
}

std::unique_ptr<Instance> Instance::Create(const PluginLibrary& plugin, int width, int height,
                                           std::string* error) {
  // Checked before the casts to unsigned: a width of -1 would otherwise reach the plugin as
  // 4294967295.
  if (width <= 0 || height <= 0) {
    if (error) *error = "the viewport must not be empty";
    return nullptr;
  }
  FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height)};
  // Opened right before the call and finished right after it, so it gathers just the lines logged
  // on this thread during instantiation. On failure they become part of the error text.
  PluginLineCollector collector;
  const FFMixed answer = plugin.CallWithPointer(FF_INSTANTIATE_GL, &viewport);
  const std::vector<std::string> logged = collector.Finish();
  const bool failed = PointerFromMixed(answer) == nullptr;
  if (failed) {
    if (error) {
      *error = "the plugin " + plugin.Path() + " failed to instantiate at " +
               std::to_string(width) + "x" + std::to_string(height);
      if (!logged.empty()) *error += "; it logged:";
      for (const std::string& line : logged) *error += "\n" + line;
    }
    return nullptr;
  }
  // Diagnostics of a successful instantiation go where the host's log goes.
  for (const std::string& line : logged) EmitPluginLine(line);
  // The constructor is private, so std::make_unique could not reach it.
  return std::unique_ptr<Instance>(new Instance(plugin, answer.PointerValue, width, height));
}

// After an explicit Deinstantiate() the handle is null and the context is left alone. Otherwise
// the creating context is made current first, since the plugin frees its GL objects in whichever
// context is current, and it stays current afterwards.
Instance::~Instance() {
  if (!handle_) return;
#if defined(_WIN32)
  if (glContext_ && wglGetCurrentContext() != glContext_)
    wglMakeCurrent(static_cast<HDC>(glDisplay_), static_cast<HGLRC>(glContext_));
#else
  // Rebinding only when another context is current keeps the surfaces of an already current one,
  // which EGL_NO_SURFACE would detach.
  if (glContext_ && eglGetCurrentContext() != glContext_)
    eglMakeCurrent(glDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, glContext_);
#endif
  Deinstantiate();
}

FFMixed Instance::Call(FFUInt32 code, FFMixed input) const {
  return plugin_.Call(code, input, handle_);
}

// The new size is stored only once the plugin accepts it, so Width() and Height() keep the last
// accepted values after a refusal.
bool Instance::Resize(int width, int height) {
  FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(width), static_cast<FFUInt32>(height)};
  if (!Succeeded(Call(FF_RESIZE, MixedFromPointer(&viewport)))) return false;
  width_ = width;
  height_ = height;
  return true;
}

// The handle is dropped even when the plugin reports failure, so the destructor does not send the
// code again and a second call returns false. It does not switch contexts itself: the caller needs
// the creating one current.
bool Instance::Deinstantiate() {
  if (!handle_) return false;
  const bool ok = Succeeded(Call(FF_DEINSTANTIATE_GL, MixedFromUInt(0)));
  handle_ = nullptr;
  return ok;
}

// Read on first use, with the handle passed so that display names come from this instance. A
// failed read is kept as an empty catalogue, so it is not tried again and lookups by name then
// find nothing.
const Catalogue& Instance::Parameters() {
  if (!catalogue_) {
    std::string ignored;
    catalogue_ = plugin_.ReadCatalogue(&ignored, handle_);
    if (!catalogue_) catalogue_ = Catalogue();
  }
  return *catalogue_;
}

bool Instance::SetParameter(FFUInt32 index, float value) {
  SetParameterStruct record{};
  record.ParameterNumber = index;
  record.NewParameterValue = MixedFromFloat(value);
  return Succeeded(Call(FF_SET_PARAMETER, MixedFromPointer(&record)));
}

std::optional<float> Instance::GetParameter(FFUInt32 index) const {
  const FFMixed answer = Call(FF_GET_PARAMETER, MixedFromUInt(index));
  if (Failed(answer)) return std::nullopt;  // the all-ones pattern is no plain float value
  return FloatFromMixed(answer);
}

// Turns the name into an index and the text into a float before anything is sent, so an unknown
// name or unreadable value never reaches the plugin. The refusal message uses the catalogue's
// name, which may differ from the one the caller typed.
bool Instance::SetParameter(const std::string& name, const std::string& value, std::string* error) {
  const ParameterInfo* parameter = Parameters().FindOrExplain(name, error);
  if (!parameter) return false;
  float number = 0.0f;
  if (!ParseParameterValue(*parameter, value, &number, error)) return false;
  if (!SetParameter(parameter->index, number)) {
    if (error) *error = "the plugin refused " + parameter->name + " = " + value;
    return false;
  }
  return true;
}

bool Instance::SetParameter(const std::string& name, float value, std::string* error) {
  const ParameterInfo* parameter = Parameters().FindOrExplain(name, error);
  if (!parameter) return false;
  if (!SetParameter(parameter->index, value)) {
    if (error) *error = "the plugin refused " + parameter->name + " = " + std::to_string(value);
    return false;
  }
  return true;
}

// An unknown name and a failed read both give nullopt.
std::optional<float> Instance::GetParameter(const std::string& name) {
  const ParameterInfo* parameter = Parameters().Find(name);
  if (!parameter) return std::nullopt;
  return GetParameter(parameter->index);
}

// The text is copied before returning, so the caller's string does not depend on the plugin's
// memory.
std::optional<std::string> Instance::DisplayText(FFUInt32 index) const {
  const void* text = PointerFromMixed(Call(FF_GET_PARAMETER_DISPLAY, MixedFromUInt(index)));
  if (!text) return std::nullopt;
  return std::string(static_cast<const char*>(text));
}

std::optional<std::string> Instance::DisplayName(FFUInt32 index) const {
  return ReadDisplayName(plugin_, handle_, index);
}

// Sends the address of the local parameter, which is valid only until the call returns.
bool Instance::SetTime(double seconds) {
  return Succeeded(Call(FF_SET_TIME, MixedFromPointer(&seconds)));
}

bool Instance::SetBeat(float bpm, float barPhase) {
  SetBeatinfoStruct record{bpm, barPhase};
  return Succeeded(Call(FF_SET_BEATINFO, MixedFromPointer(&record)));
}

bool Instance::SetHostInfo(const std::string& name, const std::string& version) {
  SetHostinfoStruct record{name.c_str(), version.c_str()};
  return Succeeded(Call(FF_SET_HOSTINFO, MixedFromPointer(&record)));
}

bool Instance::SetSampleRate(FFUInt32 rate) {
  return Succeeded(Call(FF_SET_SAMPLERATE, MixedFromUInt(rate)));
}

bool Instance::Connect() { return Succeeded(Call(FF_CONNECT, MixedFromUInt(0))); }

bool Instance::Disconnect() { return Succeeded(Call(FF_DISCONNECT, MixedFromUInt(0))); }

std::optional<FFUInt32> Instance::InputStatus(FFUInt32 input) const {
  const FFMixed answer = Call(FF_GET_INPUT_STATUS, MixedFromUInt(input));
  if (Failed(answer)) return std::nullopt;
  return answer.UIntValue;
}

// The zeroed record has a null array and a count of 0; the plugin writes its count into numEvents.
std::optional<FFUInt32> Instance::PendingEventCount() {
  GetParamEventsStruct record{};
  if (!Succeeded(Call(FF_GET_PARAMETER_EVENTS, MixedFromPointer(&record)))) return std::nullopt;
  return record.numEvents;
}

// numEvents carries the room available on the way in and the plugin's count on the way out. With
// capacity 8, an answer of 3 leaves 3 events, and an answer of 11 is cut to 8 rather than padding
// the vector with blank entries.
std::optional<std::vector<ParamEventStruct>> Instance::TakeEvents(FFUInt32 capacity) {
  std::vector<ParamEventStruct> events(capacity);
  GetParamEventsStruct record{};
  record.numEvents = capacity;
  record.events = events.data();
  if (!Succeeded(Call(FF_GET_PARAMETER_EVENTS, MixedFromPointer(&record)))) return std::nullopt;
  events.resize(std::min(record.numEvents, capacity));
  return events;
}

FrameReport Instance::ProcessFrame(const InputTexture& input, const HostFramebuffer& output,
                                   const FrameOptions& options) {
  return ProcessFrame(input.Empty() ? nullptr : &input.Record(), output, options);
}

FrameReport Instance::ProcessFrame(const FFGLTextureStruct* input, const HostFramebuffer& output,
                                   const FrameOptions& options) {
  return ProcessFrame(input, output.Framebuffer(), output.Width(), output.Height(), options);
}

// The other two overloads end here. The framebuffer binding, viewport and clear colour are set
// before the first snapshot, so they belong to the baseline and not to the plugin's changes.
FrameReport Instance::ProcessFrame(const FFGLTextureStruct* input, unsigned framebuffer, int width,
                                   int height, const FrameOptions& options) {
  FrameReport report;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  if (options.clear) {
    glClearColor(options.clearColor[0], options.clearColor[1], options.clearColor[2],
                 options.clearColor[3]);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Runs before the drain and the snapshot: errors it raises are discarded unless drainHostErrors
  // is false, and state it sets counts as the host's.
  if (options.beforeCall) options.beforeCall();
  // Errors that are the host's own must not be blamed on the plugin.
  while (options.drainHostErrors && glGetError() != GL_NO_ERROR) {
  }
  if (options.reportState) report.before = GLStateSnapshot::Capture();

  // The plugin gets a mutable pointer, so it is given a copy and cannot alter the caller's record.
  // Without an input the count stays 0 and the array null.
  FFGLTextureStruct inputCopy{};
  FFGLTextureStruct* inputs[1] = {&inputCopy};
  ProcessOpenGLStruct frame{};
  if (input) {
    inputCopy = *input;
    frame.numInputTextures = 1;
    frame.inputTextures = inputs;
  }
  frame.HostFBO = framebuffer;

  // Timing starts after the drain and snapshot, whose cost is thus left out, but it includes
  // afterCall and, if asked for, glFinish.
  const auto start = std::chrono::steady_clock::now();
  report.result = Call(FF_PROCESS_OPENGL, MixedFromPointer(&frame)).UIntValue;
  if (options.afterCall) options.afterCall();
  if (options.finish) glFinish();
  report.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // Keeps the first error and empties the queue, so that leftovers are not charged to the next
  // frame.
  report.glError = glGetError();
  while (glGetError() != GL_NO_ERROR) {
  }
  // Without a report stateChanges stays empty, so Clean() then rests on the result and the GL
  // error alone.
  if (options.reportState) {
    report.after = GLStateSnapshot::Capture();
    report.stateChanges = report.after.DifferencesFrom(report.before);
  }
  return report;
}

}  // namespace hostkit
