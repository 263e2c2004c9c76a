// The "fields" group: mask field with blurs and smoothing, low-resolution
// motion field, frame step, the physics window's terms, physics field and the
// optional inertia low-pass.
#include "fields/AnalysisFields.h"
#include "fields/FieldPasses.h"
#include "fields/FrameTiming.h"

namespace orvo::fields {

// The order matters: physics reads the smoothed mask field that RunMaskGroup has just written, and
// the inertia pass reads this frame's physics field. RunPhysics renews frameDt_, so the mask and
// motion steps before it still use the preceding step. inertiaPreRan_ is cleared ahead of the
// early return, so a skipped run cannot leave a stale true.
void AnalysisFields::RunFields(const FieldsInputs& in, const gl::ScreenQuad& quad) {
  inertiaPreRan_ = false;
  if (!rawField_.Exists()) return;
  RunMaskGroup(in, quad);
  if (motionEnabled_) RunMotionField(in, quad);
  RunPhysics(in, quad);
  if (in.largeFrame && in.inertia > 0.f && inertiaField_.Exists() && inertiaProgram_.IsReady()) {
    DrawInertiaPass(inertiaProgram_, quad, inertiaField_, physPair_.Newest().Texture(), in.aspYX);
    inertiaPreRan_ = true;
  }
}

// Leaves out the physics step, so frameDt_ and lastFrameTime_ keep their values, and marks its
// programs itself, which RunFields does not.
void AnalysisFields::RunMaskAndMotion(const FieldsInputs& in, const gl::ScreenQuad& quad) {
  if (!rawField_.Exists()) return;
  RunMaskGroup(in, quad);
  if (motionEnabled_) RunMotionField(in, quad);
  for (gl::ShaderProgram* program : {&maskProgram_, &blurProgram_, &smoothingProgram_})
    program->MarkDrawn();
  if (motionEnabled_) motionProgram_.MarkDrawn();
}

// With motion disabled its program is not drawn, so it must not count, or the answer would stay
// false.
bool AnalysisFields::MaskAndMotionProgramsDrawn() const {
  return maskProgram_.Drawn() && blurProgram_.Drawn() && smoothingProgram_.Drawn() &&
         (!motionEnabled_ || motionProgram_.Drawn());
}

// The inertia program is left out because RunFields draws it only under conditions of its own.
void AnalysisFields::MarkFieldProgramsDrawn() {
  if (!rawField_.Exists()) return;  // the group did not run
  for (gl::ShaderProgram* program : {&maskProgram_, &blurProgram_, &smoothingProgram_,
                                     &physicsTermsProgram_, &physicsProgram_})
    program->MarkDrawn();
  if (motionEnabled_) motionProgram_.MarkDrawn();
}

void AnalysisFields::RunMaskGroup(const FieldsInputs& in, const gl::ScreenQuad& quad) {
  MaskPassValues mask;
  mask.input = in.frameInput;
  mask.maxUV[0] = in.maxUV[0];
  mask.maxUV[1] = in.maxUV[1];
  mask.fieldTexel[0] = 1.f / static_cast<float>(fieldWidth_);
  mask.fieldTexel[1] = 1.f / static_cast<float>(fieldHeight_);
  mask.maskMode = in.maskMode;
  mask.lumaKey = in.lumaKey;
  DrawMaskPass(maskProgram_, quad, rawField_, mask);
  DrawBlurPasses(blurProgram_, quad, rawField_, blurScratch_);

  TemporalStep(smoothedPair_, maskWarm_, [&](const gl::RenderTarget& target, bool warm) {
    TemporalBlendValues smooth;
    smooth.current = rawField_.Texture();
    smooth.previous = smoothedPair_.Newest().Texture();
    // With edgeSmooth 0.5, a step of 1/60 s gives the weight 1 - 0.45 = 0.55, and 1/30 s gives 1 -
    // 0.45^2 = 0.7975.
    smooth.amin = MaskSmoothingAmin(in.edgeSmooth, frameDt_);  // the previous frame's step
    smooth.warm = warm;
    DrawTemporalBlendPass(smoothingProgram_, quad, target, smooth);
  });
}

void AnalysisFields::RunMotionField(const FieldsInputs& in, const gl::ScreenQuad& quad) {
  TemporalStep(motionPair_, motionWarm_, [&](const gl::RenderTarget& target, bool warm) {
    MotionFieldValues motion;
    motion.input = in.frameInput;
    motion.previous = motionPair_.Newest().Texture();
    motion.maxUV[0] = in.maxUV[0];
    motion.maxUV[1] = in.maxUV[1];
    motion.fieldTexel[0] = 1.f / static_cast<float>(fieldWidth_);
    motion.fieldTexel[1] = 1.f / static_cast<float>(fieldHeight_);
    motion.sens = in.motionSens;
    motion.decay = MotionDecayPerFrame(in.motionDecay, frameDt_);
    motion.warm = warm;
    DrawMotionFieldPass(motionProgram_, quad, target, motion);
  });
}

void AnalysisFields::RunPhysics(const FieldsInputs& in, const gl::ScreenQuad& quad) {
  // The step must be taken before lastFrameTime_ is overwritten. A gap of 0.1 s is limited to 1/15
  // s; a clock that went back gives 1/60 s, and storing the new time lets the next frame measure
  // from there.
  frameDt_ = NextFrameStep(lastFrameTime_, in.hostTime);
  lastFrameTime_ = in.hostTime;

  // The spring pair shares the physics pair's index: both flip together, and
  // the framebuffer of the index not holding the newest result holds both
  // targets to write.
  const int next = 1 - physPair_.NewestIndex();
  PhysicsTermsValues terms;
  terms.maskField = smoothedPair_.Newest().Texture();
  terms.springField = springPair_.Newest().Texture();
  terms.fieldTexel[0] = 1.f / static_cast<float>(fieldWidth_);
  terms.fieldTexel[1] = 1.f / static_cast<float>(fieldHeight_);
  terms.dt = frameDt_;
  // Must precede the physics pass, which samples windowTerms_; both use the same dt and the same
  // newest mask and spring fields.
  DrawPhysicsTermsPass(physicsTermsProgram_, quad, windowTerms_, terms);
  TemporalStep(physPair_, physWarm_, [&](const gl::RenderTarget& target, bool warm) {
    PhysicsValues phys;
    phys.maskField = smoothedPair_.Newest().Texture();
    phys.physField = physPair_.Newest().Texture();
    phys.springField = springPair_.Newest().Texture();
    phys.windowTerms = windowTerms_.Texture();
    phys.fieldTexel[0] = 1.f / static_cast<float>(fieldWidth_);
    phys.fieldTexel[1] = 1.f / static_cast<float>(fieldHeight_);
    phys.dt = frameDt_;
    phys.warm = warm;
    phys.inertia = in.inertia;
    DrawPhysicsPass(physicsProgram_, quad, physicsFramebuffers_[next], target.Width(),
                    target.Height(), phys);
    // Flipped after the draw, which still reads the newest spring field. From index 0, framebuffer
    // 1 is written and both pairs move to 1; without this flip the next frame would write the
    // spring texture it reads.
    springPair_.Flip();
  });
}

}  // namespace orvo::fields
