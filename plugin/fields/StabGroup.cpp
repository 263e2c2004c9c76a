// The "stab" group: decides whether the input stabiliser and the
// full-resolution motion history run, keeps their targets, and runs them.
#include <algorithm>

#include "fields/AnalysisFields.h"
#include "fields/PassScope.h"
#include "fields/FieldPasses.h"
#include "fields/FieldProgramTexts.h"
#include "fields/FrameTiming.h"
#include "gl/GL.h"
#include "orvo_core_texts.h"

namespace orvo::fields {

// New stabiliser targets are cleared so that the colour borrowed by nearly
// transparent pixels in the first frames is well defined (transparent black).
bool AnalysisFields::EnsureStabiliserTargets(int width, int height) {
  if (width == stabWidth_ && height == stabHeight_ && stabPair_.BothExist()) return true;
  historyPair_.Release();
  stabWidth_ = stabHeight_ = 0;
  if (!stabPair_.Create(width, height, GL_RGBA8)) return false;
  ClearPair(stabPair_);
  stabWidth_ = width;
  stabHeight_ = height;
  stabWarm_ = 2;
  histWarm_ = 2;
  return true;
}

// The history program, linked with its sampler units; a failed build is
// remembered until the GL clean-up.
bool AnalysisFields::BuildHistoryProgram() {
  if (!historyProgram_.IsReady() && !historyProgramFailed_) {
    historyProgramFailed_ =
        !historyProgram_.Compile(glsl::kPassVS, nullptr, RevealHistoryFragment());
    for (const ProgramSlot& slot : Programs())
      if (slot.program == &historyProgram_) gl::SetSamplerUnits(historyProgram_, slot.samplers);
  }
  return historyProgram_.IsReady();
}

// The history program is built on first use; a failure is remembered until
// the GL clean-up. New history targets start cleared (no marks).
bool AnalysisFields::EnsureHistoryTargets() {
  if (!BuildHistoryProgram()) return false;
  if (historyPair_.BothExist()) return true;
  histWarm_ = 2;
  if (!historyPair_.Create(stabWidth_, stabHeight_, GL_RGBA8)) return false;
  ClearPair(historyPair_);
  return true;
}

bool AnalysisFields::WarmStabPrograms(const gl::ScreenQuad& quad, const gl::RenderTarget& scratch,
                                      unsigned placeholder, bool history) {
  bool drew = false;
  if (stabiliserProgram_.IsReady() && !stabiliserProgram_.Drawn()) {
    TemporalBlendValues stab;
    stab.current = stab.previous = placeholder;
    DrawTemporalBlendPass(stabiliserProgram_, quad, scratch, stab);
    stabiliserProgram_.MarkDrawn();
    drew = true;
  }
  if (!history || historyProgramFailed_ || historyProgram_.Drawn()) return drew;
  if (!BuildHistoryProgram()) return true;
  if (historyProgram_.Drawn()) return drew;  // another instance of the context drew it
  RevealHistoryValues hist;
  hist.current = hist.previous = hist.history = placeholder;
  DrawRevealHistoryPass(historyProgram_, quad, scratch, hist);
  historyProgram_.MarkDrawn();
  return true;
}

unsigned AnalysisFields::RunStab(const StabInputs& in, const gl::ScreenQuad& quad) {
  const bool smoothAlpha = in.personScope && in.edgeSmooth > 0.001f;
  if (!smoothAlpha && !in.motionOn) {
    stabActive_ = histActive_ = false;
    return in.hostInput;
  }
  if (!stabActive_) stabWarm_ = histWarm_ = 2;
  bool historyRestarts = false;
  if (in.motionOn) {
    if (!histActive_) histWarm_ = 2;
    historyRestarts = !histActive_;
    histActive_ = true;
  } else {
    histActive_ = false;
  }
  stabActive_ = true;

  int width = std::max(1, in.hardwareWidth);
  int height = std::max(1, in.hardwareHeight);
  if (in.reducedScale) {
    width = std::min(width, std::max(1, in.renderWidth));
    height = std::min(height, std::max(1, in.renderHeight));
  }
  if (!EnsureStabiliserTargets(width, height)) return in.hostInput;
  const bool runHistory = in.motionOn && EnsureHistoryTargets();
  // Marks left from before the reveal was switched off are not motion now.
  if (runHistory && historyRestarts) ClearPair(historyPair_);

  TemporalStep(stabPair_, stabWarm_, [&](const gl::RenderTarget& target, bool warm) {
    TemporalBlendValues stab;
    stab.current = in.hostInput;
    stab.previous = stabPair_.Newest().Texture();
    stab.amin = StabiliserAmin(in.edgeSmooth, frameDt_);
    stab.warm = warm;
    DrawTemporalBlendPass(stabiliserProgram_, quad, target, stab);
  });
  stabiliserProgram_.MarkDrawn();

  if (runHistory) {
    TemporalStep(historyPair_, histWarm_, [&](const gl::RenderTarget& target, bool warm) {
      RevealHistoryValues hist;
      hist.current = stabPair_.Newest().Texture();
      hist.previous = stabPair_.Next().Texture();
      hist.history = historyPair_.Newest().Texture();
      hist.texel[0] = 1.f / static_cast<float>(stabWidth_);
      hist.texel[1] = 1.f / static_cast<float>(stabHeight_);
      hist.threshold = 0.14f - 0.11f * in.motionSens;
      hist.decay = MotionDecayPerFrame(in.motionDecay, frameDt_);
      // The history compares two stabilised frames: it is warm only once the
      // stabiliser's own warm-up (counted down already this frame) is over.
      hist.warm = warm && stabWarm_ <= 0;
      DrawRevealHistoryPass(historyProgram_, quad, target, hist);
    });
    historyProgram_.MarkDrawn();
  }
  return stabPair_.Newest().Texture();
}

}  // namespace orvo::fields
