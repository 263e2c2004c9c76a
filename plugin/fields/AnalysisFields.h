// The analysis fields of the framework: the input stabiliser with the
// full-resolution motion history ("stab" group), and the mask field, the
// low-resolution motion field and the physics field ("fields" group), with
// their programs, render targets, warm-ups and frame step.
#pragma once

#include <functional>
#include <vector>

#include "fields/PhysicsFramebuffers.h"
#include "fields/TargetPair.h"
#include "gl/RenderTarget.h"
#include "gl/ScreenQuad.h"
#include "gl/SamplerUnits.h"
#include "gl/ShaderProgram.h"

namespace orvo::fields {

// Values the frame pipeline hands to the "stab" group.
struct StabInputs {
  unsigned hostInput = 0;                     // the host's input texture (GL_TEXTURE_2D name)
  int hardwareWidth = 1, hardwareHeight = 1;  // its storage size (HardwareWidth/Height)
  bool reducedScale = false;                  // renderScale < 0.999
  int renderWidth = 0, renderHeight = 0;  // Wr x Hr, limits the stabiliser size when reducedScale
  bool personScope = false;               // "Scope" >= 0.5 (the pipeline applies the fallback)
  float edgeSmooth = 0.8f;                // "Edge_Smooth"
  bool motionOn = false;  // framework owns motion params && Motion_Mode > 0.5 && Motion > 0.001
  float motionSens = 0.6f, motionDecay = 0.92f;  // as read in "stab"
};
// Values the frame pipeline hands to the "fields" group.
struct FieldsInputs {
  unsigned frameInput = 0;  // stabilised copy when the stabiliser ran, else the host input
  float maxUV[2] = {1.f, 1.f};
  float maskMode = 0.f;  // "Mask_Source", or 2 when "Scope" < 0.5
  float lumaKey = 0.12f;
  float edgeSmooth = 0.8f;
  float motionSens = 0.5f, motionDecay = 0.9f;  // as read in "fields" (fallbacks 0.5 / 0.9)
  double hostTime = 0.0;                        // host seconds (for the frame step)
  float inertia = 1.f;                          // "Inertia"
  bool largeFrame = false;   // genericInertia && Wr*Hr > 4,000,000 (the pipeline decides)
  float aspYX = 9.f / 16.f;  // host viewport height / max(1, width)
};

class AnalysisFields {
 public:
  AnalysisFields(bool motionEnabled, bool genericInertia);
  ~AnalysisFields();  // must not touch GL; Release() is called in GL tear-down
  AnalysisFields(const AnalysisFields&) = delete;
  AnalysisFields& operator=(const AnalysisFields&) = delete;

  // At GL set-up: compile mask, blur, smoothing, stabiliser, low-res motion (only when
  // motionEnabled), physics, and kInertiaFS (only when genericInertia). False on any compile
  // failure. beforePhysics, when given, compiles further programs between motion and physics.
  bool Init(const std::function<bool()>& beforePhysics = nullptr);
  // GL clean-up: ReleasePrograms() then ReleaseTargets(). The framework's clean-up calls the two
  // halves itself, because all of its programs go before any of its targets.
  void Release();
  void ReleasePrograms();
  // Releases every target of the fields and resets the GL-dependent state (sizes 0x0,
  // stabActive/histActive false, history-program failed flag false). The frame step is kept:
  // it is time, not GL state, and a new field set restarts the clock anyway.
  void ReleaseTargets();
  // The field set at w x h (the pipeline passes 480 x fieldH). False when a target cannot be made.
  bool EnsureFieldTargets(int width, int height);
  // The "stab" group. Returns the frame input for every later pass: the stabilised copy when the
  // stabiliser ran, otherwise in.hostInput. Each pass sets its own viewport; the pipeline
  // restores the host's viewport after the "fields" group.
  unsigned RunStab(const StabInputs& in, const gl::ScreenQuad& quad);
  // The "fields" group: mask, blurs, smoothing, low-res motion (while motionEnabled), frame step,
  // the physics window's terms, physics field (both stages in one draw), kInertiaFS when in.largeFrame && in.inertia > 0 && its
  // target exists.
  void RunFields(const FieldsInputs& in, const gl::ScreenQuad& quad);
  // The first part of the group alone (mask, blurs, smoothing, motion), its
  // programs then marked drawn: a set-up that draws only these leaves the
  // physics programs to the first frame's own run, so that neither call pays
  // for every first draw of the group.
  void RunMaskAndMotion(const FieldsInputs& in, const gl::ScreenQuad& quad);
  // Whether those programs have been drawn in this context.
  bool MaskAndMotionProgramsDrawn() const;

  // Draws the stabiliser once, and with `history` the motion reveal's history
  // program (built if needed), into `scratch` (RGBA8) from `placeholder` (an
  // RGBA8 texture), so that the driver compiles them before edge smoothing or
  // the reveal is switched on. False when there was nothing to do (each
  // already drawn, or the history build failed before).
  bool WarmStabPrograms(const gl::ScreenQuad& quad, const gl::RenderTarget& scratch,
                        unsigned placeholder, bool history);

  // Records that the programs of the "fields" group (the inertia low-pass
  // aside, which only large frames draw) have been drawn in this context, so
  // that drawing them again compiles nothing; called after the group ran.
  void MarkFieldProgramsDrawn();

  // Outputs the main pass binds (texture names, 0 when absent):
  unsigned MaskFieldTexture() const;    // current smoothed target (unit 1)
  unsigned MotionFieldTexture() const;  // current motion target, 0 without motion (unit 3)
  unsigned PhysFieldTexture() const;    // current physField (unit 5)
  unsigned RevealFieldTexture()
      const;  // newest full-res history, 0 when the history targets do not exist (unit 6)
  unsigned InertiaFieldTexture() const;  // inertiaField (unit 15)
  bool InertiaPreRanThisFrame() const;
  float FrameDt() const;  // frame step in seconds (1/60 initially)
  int FieldWidth() const;
  int FieldHeight() const;
  bool MotionEnabled() const;
  bool GenericInertia() const;

  // Inspection of the internal state (diagnostics and tests).
  unsigned RawFieldTexture() const { return rawField_.Texture(); }
  unsigned SpringFieldTexture() const { return springPair_.Newest().Texture(); }
  unsigned WindowTermsTexture() const { return windowTerms_.Texture(); }
  unsigned StabilisedTexture() const { return stabPair_.Newest().Texture(); }
  int StabWidth() const { return stabWidth_; }
  int StabHeight() const { return stabHeight_; }
  bool StabActive() const { return stabActive_; }
  bool HistActive() const { return histActive_; }
  bool HistoryProgramFailed() const { return historyProgramFailed_; }
  int MaskWarm() const { return maskWarm_; }
  int MotionWarm() const { return motionWarm_; }
  int PhysWarm() const { return physWarm_; }
  int StabWarm() const { return stabWarm_; }
  int HistWarm() const { return histWarm_; }
  double LastFrameTime() const { return lastFrameTime_; }

 private:
  bool EnsureStabiliserTargets(int width, int height);
  bool EnsureHistoryTargets();
  bool BuildHistoryProgram();
  void RunMaskGroup(const FieldsInputs& in, const gl::ScreenQuad& quad);
  void RunMotionField(const FieldsInputs& in, const gl::ScreenQuad& quad);
  void RunPhysics(const FieldsInputs& in, const gl::ScreenQuad& quad);
  void ReleaseFieldSet();

  struct ProgramSlot {
    gl::ShaderProgram* program;
    const char* fragment;  // drawn with the pass vertex stage
    bool atSetUp;          // compiled at GL set-up (else on first use)
    std::vector<gl::SamplerUnit> samplers;  // set once after link
  };
  std::vector<ProgramSlot> Programs();

  bool motionEnabled_;
  bool genericInertia_;

  gl::ShaderProgram maskProgram_;
  gl::ShaderProgram blurProgram_;
  gl::ShaderProgram smoothingProgram_;
  gl::ShaderProgram stabiliserProgram_;
  gl::ShaderProgram historyProgram_;  // compiled on first use
  gl::ShaderProgram motionProgram_;
  gl::ShaderProgram physicsTermsProgram_;
  gl::ShaderProgram physicsProgram_;
  gl::ShaderProgram inertiaProgram_;

  // Field set, 480 x fieldH half floats.
  gl::RenderTarget rawField_;
  gl::RenderTarget blurScratch_;
  TargetPair smoothedPair_;
  TargetPair motionPair_;
  TargetPair physPair_;
  TargetPair springPair_;                    // shares the physics pair's index
  PhysicsFramebuffers physicsFramebuffers_;  // spring k and physField k together
  gl::RenderTarget windowTerms_;  // the physics window's terms, 32-bit floats, with a margin
  gl::RenderTarget inertiaField_;
  int fieldWidth_ = 0;
  int fieldHeight_ = 0;

  // Stabiliser and full-resolution history, 8 bits at stabW x stabH.
  TargetPair stabPair_;
  TargetPair historyPair_;
  int stabWidth_ = 0;
  int stabHeight_ = 0;
  bool stabActive_ = false;
  bool histActive_ = false;
  bool historyProgramFailed_ = false;

  int maskWarm_ = 0;
  int motionWarm_ = 0;
  int physWarm_ = 0;
  int stabWarm_ = 0;
  int histWarm_ = 0;

  double lastFrameTime_ = -1.0;  // host seconds of the previous update; -1 when none
  float frameDt_;                // seconds
  bool inertiaPreRan_ = false;
};

}  // namespace orvo::fields
