// One plugin instance, driven the way a careful VJ host drives it: made with a
// viewport on a current GL context, fed parameters, time and frames, and torn
// down with the same context current.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Catalogue.h"
#include "FFGLInterface.h"
#include "GLStateSnapshot.h"
#include "HostTextures.h"
#include "PluginLibrary.h"

namespace hostkit {

struct FrameOptions {
  bool clear = true;
  std::array<float, 4> clearColor{0.0f, 0.0f, 0.0f, 0.0f};
  // Runs after the host's own set-up, right before code 17: a place to leave
  // deliberately odd state, as some hosts do.
  std::function<void()> beforeCall;
  // Runs right after code 17 returns (before glFinish), e.g. to end a timer query.
  std::function<void()> afterCall;
  // False keeps GL errors the host left unread (say, in beforeCall) queued
  // into the call, as a careless host does; glError then reports the first.
  bool drainHostErrors = true;
  // glFinish after the call, so that wallSeconds covers the GPU work too.
  bool finish = false;
  // Snapshots of the host-visible GL state around the call (before, after,
  // stateChanges): what a test host checks. A module inside a real host
  // acts on the answer alone and asks GL nothing it does not need.
  bool reportState = true;
};

// The options of a module's frame: no state report.
inline FrameOptions ModuleFrameOptions() {
  FrameOptions options;
  options.reportState = false;
  return options;
}

// What one frame call did: the plugin's answer, the GL error it left and the
// host-visible state it changed.
struct FrameReport {
  FFUInt32 result = FF_FAIL;
  unsigned glError = 0;  // first glGetError() after the call; 0 is GL_NO_ERROR
  GLStateSnapshot before;
  GLStateSnapshot after;
  std::vector<std::string> stateChanges;  // after.DifferencesFrom(before)
  double wallSeconds = 0.0;

  bool Succeeded() const { return result == FF_SUCCESS; }
  bool Clean() const { return Succeeded() && glError == 0 && stateChanges.empty(); }
  std::string Describe() const;
};

class Instance {
 public:
  // Code 18 with the viewport (0, 0, width, height); needs a current GL 4.1
  // context. On failure *error says why, including the lines the plugin
  // logged meanwhile (shader compile errors).
  static std::unique_ptr<Instance> Create(const PluginLibrary& plugin, int width, int height,
                                          std::string* error);
  // De-instantiates when still alive; makes the creating context current first.
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  FFInstanceID Handle() const { return handle_; }
  bool Alive() const { return handle_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const PluginLibrary& Plugin() const { return plugin_; }

  // Raw access with this instance as the third argument.
  FFMixed Call(FFUInt32 code, FFMixed input) const;

  bool Resize(int width, int height);  // code 23
  bool Deinstantiate();                // code 19

  // The catalogue with display names from code 51 (read once, then kept).
  const Catalogue& Parameters();

  bool SetParameter(FFUInt32 index, float value);           // code 8
  std::optional<float> GetParameter(FFUInt32 index) const;  // code 9
  // By name or display name (ignoring case); option values by label or index.
  bool SetParameter(const std::string& name, const std::string& value, std::string* error);
  bool SetParameter(const std::string& name, float value, std::string* error);
  std::optional<float> GetParameter(const std::string& name);
  std::optional<std::string> DisplayText(FFUInt32 index) const;  // code 7
  std::optional<std::string> DisplayName(FFUInt32 index) const;  // code 51

  bool SetTime(double seconds);                                           // code 20
  bool SetBeat(float bpm, float barPhase);                                // code 38
  bool SetHostInfo(const std::string& name, const std::string& version);  // code 39
  bool SetSampleRate(FFUInt32 rate);                                      // code 40
  bool Connect();                                                         // code 21
  bool Disconnect();                                                      // code 22
  std::optional<FFUInt32> InputStatus(FFUInt32 input) const;              // code 16

  // Code 46, first shape: the number of pending events (null array).
  std::optional<FFUInt32> PendingEventCount();
  // Code 46, second shape: copies and consumes up to `capacity` events.
  std::optional<std::vector<ParamEventStruct>> TakeEvents(FFUInt32 capacity);

  // One frame as a host does it: bind the output's framebuffer to
  // GL_FRAMEBUFFER, viewport (0, 0, w, h), clear, code 17 with one input,
  // then read the GL error and the state the plugin left.
  FrameReport ProcessFrame(const InputTexture& input, const HostFramebuffer& output,
                           const FrameOptions& options = {});
  // The same with a raw input record; null sends zero input textures.
  FrameReport ProcessFrame(const FFGLTextureStruct* input, const HostFramebuffer& output,
                           const FrameOptions& options = {});
  // The same into a framebuffer the caller owns, drawing (0, 0, width, height).
  FrameReport ProcessFrame(const FFGLTextureStruct* input, unsigned framebuffer, int width,
                           int height, const FrameOptions& options = {});

 private:
  Instance(const PluginLibrary& plugin, FFInstanceID handle, int width, int height);
  const PluginLibrary& plugin_;
  FFInstanceID handle_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  void* glContext_ = nullptr;  // the context current at creation
  void* glDisplay_ = nullptr;
  std::optional<Catalogue> catalogue_;
};

}  // namespace hostkit
