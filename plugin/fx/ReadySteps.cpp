// The framework's start-up steps: what each step of the readiness draws, from
// its first-draw inputs, in the driver state of the real draws.
#include "fx/FXBase.h"
#include "gl/GL.h"
#include "gl/ScopedBindings.h"

void FXBase::TakeReadySteps(const orvo::gl::ShaderProgram& current) {
  if (!readiness_.MayTakeSteps()) return;
  readiness_.TakeSteps([this](orvo::fx::ReadyStep step) { return TakeReadyStep(step); });
  glUseProgram(current.Name());
  if (frame_.path == orvo::fx::OutputPath::Direct)
    RestoreOutputViewport();
  else
    glViewport(0, 0, frame_.mainWidth, frame_.mainHeight);
}

bool FXBase::TakeReadyStep(orvo::fx::ReadyStep step) {
  orvo::fx::FirstDrawInputs& inputs = readiness_.Inputs();
  switch (step) {
    case orvo::fx::ReadyStep::FullProgram:
      if (shader_.Drawn()) return false;
      WarmMainProgram(shader_);
      return true;
    case orvo::fx::ReadyStep::Blit: return WarmBlitProgram();
    case orvo::fx::ReadyStep::Stabiliser:
      return fields_->WarmStabPrograms(quad_, inputs.Scratch(), inputs.ColourPlaceholder(), false);
    case orvo::fx::ReadyStep::History:
      return motionReveal_ &&
             fields_->WarmStabPrograms(quad_, inputs.Scratch(), inputs.ColourPlaceholder(), true);
    case orvo::fx::ReadyStep::ColdVariant: return WarmColdVariant();
    case orvo::fx::ReadyStep::Debris: return WarmUpDebris();
  }
  return false;
}

// A frame at a reduced scale draws the blit itself.
bool FXBase::WarmBlitProgram() {
  if (frame_.path == orvo::fx::OutputPath::Reduced || !EnsureBlitProgram() || blitProgram_.Drawn())
    return false;
  const orvo::gl::RenderTarget& scratch = readiness_.Inputs().Scratch();
  orvo::gl::ScopedFBOBinding bind(scratch.Framebuffer(),
                                  orvo::gl::ScopedFBOBinding::RestorePrevious);
  glViewport(0, 0, scratch.Width(), scratch.Height());
  orvo::gl::ScopedShaderBinding program(blitProgram_.Name());
  orvo::gl::ScopedUnitTexture source(0, readiness_.Inputs().ColourPlaceholder());
  quad_.Draw();
  blitProgram_.MarkDrawn();
  return true;
}

// A debris frame draws its programs itself.
bool FXBase::WarmUpDebris() {
  if (frame_.path == orvo::fx::OutputPath::Debris) return false;
  const orvo::fx::FirstDrawInputs& inputs = readiness_.Inputs();
  orvo::debris::DebrisWarmUp in;
  in.fxTex = inputs.ColourPlaceholder();
  in.physField = fields_->PhysFieldTexture();
  in.maskField = fields_->MaskFieldTexture();
  in.motionField = motionEnabled_ ? fields_->MotionFieldTexture() : 0u;
  in.framebuffer = inputs.Scratch().Framebuffer();
  in.outputWidth = frame_.outWidth;
  in.outputHeight = frame_.outHeight;
  return debris_.WarmUp(in, quad_);
}

// Its build is started (without waiting where the driver compiles in
// parallel) and, once over, the variant is drawn once; on a driver that
// compiles on this thread, both in one step.
bool FXBase::WarmColdVariant() {
  const std::optional<orvo::fx::MainFeatures> cold = readiness_.ColdVariant();
  if (!cold) return false;
  if (!mainVariants_.Cold(*cold)) {
    readiness_.ColdVariantOver();
    return false;
  }
  const bool startsNow = !mainVariants_.Started(*cold);
  if (startsNow)
    mainVariants_.Start(*cold, VertexShaderText(), [this] { return MainFragmentText(); });
  orvo::gl::ShaderProgram* program = mainVariants_.Finished(*cold);
  if (!program) {
    if (!mainVariants_.Cold(*cold)) readiness_.ColdVariantOver();  // the build failed
    return startsNow;
  }
  readiness_.ColdVariantOver();
  WarmMainProgram(*program);
  return true;
}

void FXBase::WarmMainProgram(orvo::gl::ShaderProgram& program) {
  const orvo::gl::RenderTarget& scratch = readiness_.Inputs().Scratch();
  orvo::gl::ScopedFBOBinding bind(scratch.Framebuffer(),
                                  orvo::gl::ScopedFBOBinding::RestorePrevious);
  glViewport(0, 0, scratch.Width(), scratch.Height());
  glUseProgram(program.Name());
  quad_.Draw();
  program.MarkDrawn();
}
