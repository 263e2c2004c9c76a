// The frame's memory groups "hist", "pre" and "state", and the per-frame
// hooks of the performance log.
#include "fx/FXBase.h"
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
  m.inputWidth = static_cast<int>(f.input.Width);
  m.inputHeight = static_cast<int>(f.input.Height);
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
      orvo::fx::EchoInterval(f.params.hasDelay, f.params.delay, memory_.historyInterval);
  return m;
}

// "hist" is the first memory group: the values all three read are fixed here.
void FXBase::RunHistory() {
  if (!memories_) return;
  frame_.memory = MemoryFrameValues();
  memories_->RunHistory(frame_.memory, quad_);
  RestoreOutputViewport();
}

void FXBase::RunPre() {
  if (!memories_) return;
  memories_->RunPre(frame_.memory, quad_, [this](orvo::gl::ShaderProgram& program) {
    SendDefaultUniforms(program);
    SendParams(program);
  });
  RestoreOutputViewport();
}

void FXBase::RunState() {
  if (!memories_) return;
  memories_->RunState(frame_.memory, quad_, [this](orvo::gl::ShaderProgram& program) {
    SendDefaultUniforms(program);
    SendParams(program);
  });
  RestoreOutputViewport();
  glUseProgram(0);
}

void FXBase::PerfFrameStart() { perfLog_.FrameStart(); }

void FXBase::PerfFrameEnd(int width, int height, float renderScale) {
  perfLog_.FrameEnd(width, height, renderScale);
}
