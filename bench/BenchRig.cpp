/*
 * Runs the streak effect in this process without a host: the constructor makes the shared context
 * current, loads parameter defaults, initialises the effect and creates the output framebuffer,
 * and Ok() reports whether all of that succeeded. Callers then alternate Upload, which fills the
 * input texture, and Render, which passes that texture to ProcessOpenGL. Both end in glFinish, so
 * GPU work from one step does not leak into the next.
 */
#include "BenchRig.h"

#include <GL/glew.h>

#include <cstdlib>

#include "media/DemoClip.h"

namespace orvo::bench {

namespace {
// Before any context of the process exists: llvmpipe presents a 4.1 core
// context only with the overrides, and Mesa's disk cache of compiled shaders
// would hide the first-use costs.
const bool kEnvironment = [] {
  setenv("MESA_GL_VERSION_OVERRIDE", "4.1", 0);
  setenv("MESA_GLSL_VERSION_OVERRIDE", "410", 0);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  return true;
}();
}  // namespace

bool BenchContext() {
  // Created on the first call only; a failed creation stays null, so later calls return false
  // without another try.
  static std::unique_ptr<hostkit::GLContext> context = [] {
    std::string error;
    return hostkit::GLContext::Create(&error);
  }();
  return context && context->MakeCurrent();
}

void TimedStreak::Stamp(Clock::time_point& at) {
  if (!finishAtHooks) return;
  // Without this wait the clock would show when commands were queued, not when they were done.
  glFinish();
  at = Clock::now();
}

BenchRig::BenchRig(int width, int height)
    : width_(width), height_(height), effect_(std::make_unique<TimedStreak>()) {
  if (!BenchContext()) return;
  for (FFUInt32 i = 0; i < effect_->GetNumParams(); ++i)
    effect_->SetFloatParameter(i, effect_->FindParamInfo(i)->defaultValue);
  const FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(width),
                                    static_cast<FFUInt32>(height)};
  if (effect_->InitGL(&viewport) != FF_SUCCESS) return;
  ok_ = output_.Create(width, height);
}

BenchRig::~BenchRig() {
  // DeInitGL needs a current context, so it is skipped when there is none.
  if (effect_ && BenchContext()) effect_->DeInitGL();
}

void BenchRig::Set(const char* name, float value) {
  if (const auto param = effect_->GetParam(name)) param->SetValue(value);
}

void BenchRig::Upload(double seconds) {
  const orvohost::Image picture = orvohost::RenderDemoFrame(width_, height_, seconds);
  input_.Upload(picture.rgba.data(), width_, height_, hostkit::RowOrder::TopDown);
  glFinish();
}

bool BenchRig::Render(double seconds) {
  effect_->SetTime(seconds);
  glBindFramebuffer(GL_FRAMEBUFFER, output_.Framebuffer());
  glViewport(0, 0, width_, height_);
  FFGLTextureStruct record = input_.Record();
  FFGLTextureStruct* inputs[1] = {&record};
  ProcessOpenGLStruct frame{1, inputs, output_.Framebuffer()};
  const FFResult result = effect_->ProcessOpenGL(&frame);
  glFinish();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return result == FF_SUCCESS;
}

}  // namespace orvo::bench
