// The framework under every effect of the family: the common parameters and
// switches, the assembled effect programs, the analysis fields, the frame
// schedule and its render targets.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "debris/DebrisSystem.h"
#include "fields/AnalysisFields.h"
#include "fx/FrameLayout.h"
#include "fx/FrameParams.h"
#include "fx/HostGLState.h"
#include "fx/MainVariants.h"
#include "fx/memories/Memories.h"
#include "fx/diagnostics/PerfLog.h"
#include "fx/SharedTargetRegistry.h"
#include "gl/ContextObjects.h"
#include "fx/readiness/ProgramReadiness.h"
#include "gl/ShaderProgram.h"
#include "host/PluginLayer.h"

// The values one frame is scheduled with, fixed at its start.
struct FrameValues {
  FFGLTextureStruct input{};  // input 0 of the host's frame record
  int viewportWidth = 1;      // host viewport Wv x Hv, each at least 1
  int viewportHeight = 1;
  int outX = 0, outY = 0;  // output rectangle: the GL viewport at frame start
  int outWidth = 1, outHeight = 1;
  int fieldHeight = 16;           // analysis fields are 480 x fieldHeight
  float maxUV[2] = {1.0f, 1.0f};  // image size / texture size of the input
  float fieldTexel[2] = {1.0f / 480.0f, 1.0f / 16.0f};
  float renderScale = 1.0f;
  int renderWidth = 16, renderHeight = 16;  // Wr x Hr
  int renderHeightUnclamped = 16;           // Hr0, before the minimum of 16
  bool largeFrame = false;                  // generic inertia and Wr x Hr above 4,000,000
  float maskMode = 0.0f;                    // "Mask_Source", 2 under "Full Frame" scope
  float lumaKey = 0.12f;
  bool personScope = true;
  float edgeSmooth = 0.8f;  // "Edge_Smooth", read once in "stab"
  unsigned frameInput = 0;  // the host's input, or its stabilised copy
  orvo::fx::OutputPath path = orvo::fx::OutputPath::Direct;
  int mainWidth = 0, mainHeight = 0;  // size of the off-screen main target, 0 on the direct path
  unsigned hostFramebuffer = 0;       // the host's draw binding at frame start
  orvo::debris::DebrisParams debris;  // debris parameters as read in "main", sanitised
  orvo::fx::FrameParams params;       // every parameter, read once before any group runs
  orvo::fx::MemoryFrame memory;       // what "hist", "pre" and "state" read, fixed in "hist"
};

class FXBase : public ffglqs::Effect {
 public:
  FXBase();
  ~FXBase() override;

  // Framework switches, fixed by Finalise.
  int DefaultMaterial() const { return defaultMaterial_; }
  bool MotionReveal() const { return motionReveal_; }
  bool MotionEnabled() const { return motionEnabled_; }
  bool GenericInertia() const { return genericInertia_; }
  bool PreEnabled() const { return memory_.preEnabled; }
  bool StateEnabled() const { return memory_.stateEnabled; }
  const std::string& MainSource() const { return mainSource_; }
  const std::string& PreSource() const { return preSource_; }
  const std::string& StateSource() const { return stateSource_; }

  const orvo::fields::AnalysisFields* Fields() const { return fields_.get(); }
  const FrameValues& LastFrame() const { return frame_; }
  const orvo::fx::SharedTargetHandle& ReducedTarget() const { return reducedTarget_; }
  bool BlitFailed() const { return blitFailed_; }
  const orvo::fx::Memories* MemoryState() const { return memories_.get(); }
  const orvo::fx::PerfLog& Perf() const { return perfLog_; }
  orvo::debris::DebrisSystem& Debris() { return debris_; }
  orvo::fx::MainVariants& MainVariantPrograms() { return mainVariants_; }
  // The blocks of the main program this frame runs, from the parameters and the frame size.
  orvo::fx::MainFeatures MainFeaturesForFrame() const;
  const orvo::fx::SharedTargetHandle& DebrisTarget() const { return debrisTarget_; }

  // Which programs may draw and which to draw ahead next (fx/readiness).
  orvo::fx::ProgramReadiness& Readiness() { return readiness_; }

 protected:
  // Opt-ins an effect may call before Finalise.
  // A fixed pre size (width above 0) replaces the computed one and uses 32-bit floats.
  void EnablePre(float scale, double pixelBudget, int fixedWidth = 0, int fixedHeight = 0);
  // A pre-pass of per-texel values of the input, drawn texel for texel with
  // it into a target of the given GL internal format.
  void EnablePreAtInputSize(std::uint32_t internalFormat);
  void EnableState(float scale, int iterations);
  void EnableHistory(int count, float scale, float interval);

  // Declares the framework's parameters after the effect's own, fixes the
  // switches, sets display names and assembles the effect's programs.
  void Finalise(const std::string& effectText, int make3D, int defaultMaterial, int defaultsKind);

  // Hooks around the main draw, empty here.
  virtual void BeforeMainDraw() {}
  virtual void AfterMainDraw() {}
  virtual void AfterFields() {}

  FFResult Init() override;
  FFResult Render(ProcessOpenGLStruct* frame) override;
  void Clean() override;

  // `host` is what the host had bound and set when the frame began.
  FFResult RenderFrame(ProcessOpenGLStruct* frame, const orvo::fx::HostFrameState& host);

  // The blit's fragment text, null for the built-in one; tests hand in a
  // broken text to see the frame fall back to full size.
  const char* blitFragmentText_ = nullptr;

 private:
  // The groups of one frame, in order.
  bool BeginFrame(ProcessOpenGLStruct* record, const orvo::fx::HostFrameState& host);
  void RunStabiliser();
  void RunFields();
  orvo::fx::MemoryFrame MemoryFrameValues() const;
  void RunHistory();
  void RunPre();
  void RunState();
  void PerfFrameStart();
  void PerfFrameEnd(int width, int height, float renderScale);
  void RunMain();
  void RunBlit();
  void RunDebris();

  void DrawMainPass();
  orvo::gl::ShaderProgram& MainProgramForFrame();
  // Whether a parameter's value or the frame's input or output size changed
  // since the last call.
  bool FrameMoved();
  // Defined in FrameStart.cpp.
  void ReadFrameParams();
  void PrepareAtSetUp();
  void WarmFieldPrograms(int fieldHeight);
  // Inside the main pass with its textures bound, after its draw: the steps
  // the readiness grants this call, the frame's program current again after.
  void TakeReadySteps(const orvo::gl::ShaderProgram& current);
  // Draws the step's next programs once from its first-draw inputs; false when none was left.
  bool TakeReadyStep(orvo::fx::ReadyStep step);
  bool WarmBlitProgram();
  bool WarmUpDebris();
  bool WarmColdVariant();
  // Draws a main program once into the scratch target.
  void WarmMainProgram(orvo::gl::ShaderProgram& program);
  void RestoreOutputViewport() const;
  float ParamValue(const char* name, float fallback) const;
  bool HasParam(const char* name) const;
  bool EnsureBlitProgram();
  bool SecureDebris();

  // Switches and settings.
  int defaultMaterial_ = 0;
  bool motionReveal_ = false;
  bool motionEnabled_ = false;
  bool genericInertia_ = false;
  bool make3D_ = false;
  // Set up on a driver whose compiles the pass-through blend halves (fx/HostGLState.h).
  bool passThroughBlend_ = false;
  orvo::fx::MemorySettings memory_;  // the memories the effect opted into
  std::string mainSource_;
  std::string preSource_;
  std::string stateSource_;

  std::unique_ptr<orvo::fields::AnalysisFields> fields_;
  std::unique_ptr<orvo::fx::Memories> memories_;
  orvo::fx::PerfLog perfLog_;
  orvo::gl::ShaderProgram blitProgram_;
  bool blitFailed_ = false;
  orvo::fx::SharedTargetHandle reducedTarget_;
  orvo::fx::SharedTargetHandle debrisTarget_;
  orvo::debris::DebrisSystem debris_;
  orvo::fx::MainVariants mainVariants_;
  orvo::fx::ProgramReadiness readiness_;
  std::size_t lastVariant_ = ~std::size_t{0};  // the previous frame's choice
  orvo::fx::OutputPath lastPath_ = orvo::fx::OutputPath::Direct;
  std::vector<float> lastParamValues_;  // then the output and input sizes
  bool previousFrameMoved_ = false;
  float beatBars_ = 0.0f;
  float previousPhase_ = 0.0f;
  orvo::gl::ContextUse contexts_;  // the contexts this instance was set up or drew in

  FrameValues frame_;
};
