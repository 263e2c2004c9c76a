// The optional memories an effect can opt into: the pre-pass (its fxPre drawn
// smaller, read back as preTex), the state pass (its fxState drawn into a
// ping-pong pair that reads its own previous result, read back as stateTex)
// and the echo history (a ring of up to four past input frames, read back as
// echoTex0..3). They run in the groups "hist", "pre" and "state".
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "fields/TargetPair.h"
#include "gl/RenderTarget.h"
#include "gl/ScreenQuad.h"
#include "gl/ShaderProgram.h"

namespace orvo::fx {

// What the effect chose before the finalise step.
struct MemorySettings {
  int historyCount = 0;          // past frames kept, 0..4
  float historyScale = 0.5f;     // of the host viewport
  float historyInterval = 0.1f;  // seconds, without a "Delay" parameter
  bool preEnabled = false;
  float preScale = 0.5f;  // of the render size, never below 720 rows
  double prePixelBudget = 1036800.0;
  int preFixedWidth = 0, preFixedHeight = 0;  // width > 0: exact size, 32-bit floats
  bool preAtInputSize = false;  // texel for texel with the frame's input, in preFormat
  std::uint32_t preFormat = 0;
  bool stateEnabled = false;
  float stateScale = 1.0f;  // of the host viewport
  int stateIterations = 1;
};

struct TexelSize {
  int width = 0, height = 0;
  bool operator==(const TexelSize& o) const { return width == o.width && height == o.height; }
  bool operator!=(const TexelSize& o) const { return !(*this == o); }
};

// Above `limit` pixels both sides shrink by the same factor (truncated, at least 8).
TexelSize CapPixels(int width, int height, double limit);
// Host viewport W x H, rounded, at least 8, capped at 2,073,600 pixels.
TexelSize EchoSize(int viewportWidth, int viewportHeight, float historyScale);
TexelSize StateSize(int viewportWidth, int viewportHeight, float stateScale);
// Render size Wr x Hr (Hr0 before its minimum of 16).
TexelSize PreSize(int renderWidth, int renderHeight, int renderHeightUnclamped,
                  const MemorySettings& settings);
// The interval between echo captures: "Delay" with a floor of 0.02 s (NaN
// counts as the floor) when the effect has it, else the history interval.
float EchoInterval(bool hasDelay, float delay, float historyInterval);

// The values of one frame that the memory passes read.
struct MemoryFrame {
  double now = 0.0;  // host time, seconds
  int viewportWidth = 1, viewportHeight = 1;
  int renderWidth = 16, renderHeight = 16, renderHeightUnclamped = 16;
  unsigned frameInput = 0;
  int inputWidth = 1, inputHeight = 1;  // the input's image, texels
  float maxUV[2] = {1.f, 1.f};
  unsigned maskField = 0, motionField = 0, physField = 0;  // motion 0 without motion analysis
  float fieldTexel[2] = {1.f / 480.f, 1.f / 16.f};
  float beatClock = 0.f;
  float echoInterval = 0.1f;
};

class Memories {
 public:
  // Uploads the standard and parameter uniforms on the program current now.
  using UniformSender = std::function<void(gl::ShaderProgram&)>;

  explicit Memories(const MemorySettings& settings) : settings_(settings) {}
  Memories(const Memories&) = delete;
  Memories& operator=(const Memories&) = delete;

  // GL set-up: the state program, then the pre program, then the capture
  // program, each only when its feature is on. False on any compile failure.
  bool CompilePrograms(const char* effectVertex, const std::string& stateFragment,
                       const std::string& preFragment);
  void ReleasePrograms();
  // Releases every memory texture and starts over: sizes 0, write index 0,
  // last capture and last state time -1.
  void ReleaseTargets();

  // The groups "hist", "pre" and "state". Each leaves its target unbound; the
  // caller restores the host viewport.
  void RunHistory(const MemoryFrame& frame, const gl::ScreenQuad& quad);
  void RunPre(const MemoryFrame& frame, const gl::ScreenQuad& quad, const UniformSender& send);
  void RunState(const MemoryFrame& frame, const gl::ScreenQuad& quad, const UniformSender& send);

  // The echo texture that echoTex`i` shows (newest first; past the oldest
  // the oldest again), as an index into the ring.
  int EchoSlotFor(int i) const;

  const MemorySettings& Settings() const { return settings_; }
  TexelSize EchoTexelSize() const { return echoSize_; }
  TexelSize PreTexelSize() const { return preSize_; }
  TexelSize StateTexelSize() const { return stateSize_; }
  unsigned EchoTexture(int slot) const { return echo_[slot].Texture(); }
  double CaptureTime(int slot) const { return captureTimes_[slot]; }
  int WriteIndex() const { return writeIndex_; }
  double LastCapture() const { return lastCapture_; }
  unsigned PreTexture() const { return pre_.Texture(); }
  std::uint32_t PreFormat() const { return pre_.Format(); }
  unsigned StateTexture() const { return state_.Newest().Texture(); }
  float StateDt() const { return stateDt_; }
  double LastStateTime() const { return lastStateTime_; }
  int Refills() const { return refills_; }
  int Captures() const { return captures_; }
  int StateResets() const { return stateResets_; }
  int StateDraws() const { return stateDraws_; }

 private:
  friend class MainPassMemories;
  bool EnsureEcho(const MemoryFrame& frame, bool* reallocated);
  bool EnsurePre(const MemoryFrame& frame);
  bool EnsureState(const MemoryFrame& frame, bool* reallocated);
  void Capture(int slot, const MemoryFrame& frame, const gl::ScreenQuad& quad);
  static void BindCommonSamplers(gl::ShaderProgram& program, const MemoryFrame& frame);

  MemorySettings settings_;
  gl::ShaderProgram captureProgram_;
  gl::ShaderProgram preProgram_;
  gl::ShaderProgram stateProgram_;

  gl::RenderTarget echo_[4];
  TexelSize echoSize_;
  int writeIndex_ = 0;
  double captureTimes_[4] = {};
  double lastCapture_ = -1.0;

  gl::RenderTarget pre_;
  TexelSize preSize_;

  fields::TargetPair state_;
  TexelSize stateSize_;
  double lastStateTime_ = -1.0;
  float stateDt_ = 1.0f / 60.0f;

  // Counters for diagnostics and tests.
  int refills_ = 0, captures_ = 0, stateResets_ = 0, stateDraws_ = 0;
};

// The main pass's memory bindings for one draw: units 4, 8 and 9..12 with
// their uniforms, each only when its feature has textures. Unbinds on exit.
class MainPassMemories {
 public:
  MainPassMemories(const Memories& memories, gl::ShaderProgram& program, double now);
  ~MainPassMemories();
  MainPassMemories(const MainPassMemories&) = delete;
  MainPassMemories& operator=(const MainPassMemories&) = delete;

 private:
  bool pre_ = false, state_ = false, echo_ = false;
};

}  // namespace orvo::fx
