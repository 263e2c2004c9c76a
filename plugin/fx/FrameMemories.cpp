// The frame's memory groups "hist", "pre" and "state", and the per-frame
// hooks of the performance log.
#include "fx/FXBase.h"
#include "fx/diagnostics/PassTimers.h"
#include "gl/GL.h"

orvo::fx::MemoryFrame FXBase::MemoryFrameValues() const {
  const FrameValues& f = frame_;
  orvo::fx::MemoryFrame m;
  m.now = HostTime();
  m.viewportWidth = f.viewportWidth;
  m.viewportHeight = f.viewportHeight;
  m.renderWidth = f.renderWidth;
  m.renderHeight = f.renderHeight;
  m.renderHeightUnclamped = f.renderHeightUnclamped;
  m.frameInput = f.frameInput;
  m.maxUV[0] = f.maxUV[0];
  m.maxUV[1] = f.maxUV[1];
  m.fieldTexel[0] = f.fieldTexel[0];
  m.fieldTexel[1] = f.fieldTexel[1];
  m.maskField = fields_->MaskFieldTexture();
  m.motionField = fields_->MotionFieldTexture();
  m.physField = fields_->PhysFieldTexture();
  // The bar counter moves on only in the main pass, so these passes see the
  // previous frame's count at a bar wrap.
  m.beatClock = beatBars_ + BarPhase();
  m.echoInterval =
      orvo::fx::EchoInterval(HasParam("Delay"), ParamValue("Delay", 0.0f), memory_.historyInterval);
  return m;
}

void FXBase::RunMemories() {
  using orvo::fx::PassTimerBegin;
  PassTimerBegin(orvo::fx::kHist);
  if (!memories_) {
    PassTimerBegin(orvo::fx::kPre);
    PassTimerBegin(orvo::fx::kState);
    return;
  }
  const orvo::fx::MemoryFrame m = MemoryFrameValues();
  const auto send = [this](orvo::gl::ShaderProgram& program) {
    SendDefaultUniforms(program);
    SendParams(program);
  };
  memories_->RunHistory(m, quad_);
  RestoreOutputViewport();
  PassTimerBegin(orvo::fx::kPre);
  memories_->RunPre(m, quad_, send);
  RestoreOutputViewport();
  PassTimerBegin(orvo::fx::kState);
  memories_->RunState(m, quad_, send);
  RestoreOutputViewport();
  glUseProgram(0);
}

void FXBase::PerfFrameStart() { perfLog_.FrameStart(); }

void FXBase::PerfFrameEnd(int width, int height, float renderScale) {
  perfLog_.FrameEnd(width, height, renderScale);
}
