/*
 * Owns one effect with its input texture and framebuffer, and calls the effect's methods directly.
 * The constructor applies defaults, runs InitGL and creates the framebuffer; ok_ turns true only
 * when the whole chain has succeeded, so check Ok() before rendering. Render uploads an image and
 * passes on to Process, which reuses whatever input_ holds.
 */
#include "support/DirectRig.h"

#include <utility>

#include "gl/GL.h"

namespace orvo::test {

DirectRig::DirectRig(int width, int height)
    : DirectRig(width, height, std::make_unique<KALO_Streak>()) {}

DirectRig::DirectRig(int width, int height, std::unique_ptr<FXBase> effect)
    : effect_(std::move(effect)) {
  if (!EnsureGLContext()) return;
  for (FFUInt32 i = 0; i < effect_->GetNumParams(); ++i)
    effect_->SetFloatParameter(i, effect_->FindParamInfo(i)->defaultValue);
  const FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(width),
                                    static_cast<FFUInt32>(height)};
  if (effect_->InitGL(&viewport) != FF_SUCCESS) {
    ADD_FAILURE() << "GL set-up failed";
    return;
  }
  ok_ = output_.Create(width, height);
}

DirectRig::~DirectRig() {
  // Teardown issues GL calls, so the shared context has to be current first; without one DeInitGL
  // is skipped.
  if (effect_ && EnsureGLContext()) effect_->DeInitGL();
}

void DirectRig::Set(const char* name, float value) {
  const auto param = effect_->GetParam(name);
  if (!param) {
    ADD_FAILURE() << "no parameter " << name;
    return;
  }
  param->SetValue(value);
}

FFResult DirectRig::Render(const Image& input, double hostTime,
                           const hostkit::TexturePadding& padding) {
  input_.Upload(input.rgba.data(), input.width, input.height, hostkit::RowOrder::BottomUp, padding);
  return Process(hostTime);
}

FFResult DirectRig::Process(double hostTime) {
  effect_->SetTime(hostTime);
  glBindFramebuffer(GL_FRAMEBUFFER, output_.Framebuffer());
  glViewport(0, 0, output_.Width(), output_.Height());
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // A local copy, so the pointers given to the effect hold only until this call returns.
  FFGLTextureStruct record = input_.Record();
  FFGLTextureStruct* inputs[1] = {&record};
  ProcessOpenGLStruct frame{1, inputs, output_.Framebuffer()};
  const FFResult result = effect_->ProcessOpenGL(&frame);
  // Puts framebuffer 0 and texture unit 0 back, whatever the effect left bound, so the next GL
  // code starts from a known state.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glActiveTexture(GL_TEXTURE0);
  return result;
}

void DirectRig::Resize(int width, int height) {
  output_.Release();
  output_.Create(width, height);
  const FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(width),
                                    static_cast<FFUInt32>(height)};
  effect_->Resize(&viewport);
}

Image DirectRig::Output() const { return ReadFramebuffer(output_); }

}  // namespace orvo::test
