#include "MemoryEffect.h"

#include <array>

#include "gl/GL.h"
#include "test_fx_texts.h"

namespace orvo::test {

MemoryEffect::MemoryEffect(const MemoryOptions& o) {
  AddParam(ffglqs::ParamRange::Create("Probe", 0.0f, 0.0f, 8.0f));
  AddParam(ffglqs::ParamRange::Create("Motion_Sens", 0.5f, 0.0f, 1.0f));
  if (o.withDelay) AddParam(ffglqs::ParamRange::Create("Delay", 0.1f, 0.0f, 2.0f));
  if (o.historyCount > 0) EnableHistory(o.historyCount, o.historyScale, o.historyInterval);
  if (o.pre) EnablePre(o.preScale, o.preBudget, o.preFixedWidth, o.preFixedHeight);
  if (o.state) EnableState(o.stateScale, o.stateIterations);
  Finalise(testglsl::kMemoryProbeBody, 0, 0, 2);  // no 3D, "Full Frame" scope
}

MemoryRig::MemoryRig(const MemoryOptions& options, int width, int height)
    : width_(width), height_(height) {
  if (!EnsureGLContext()) return;
  effect_ = std::make_unique<MemoryEffect>(options);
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

MemoryRig::~MemoryRig() {
  if (effect_ && EnsureGLContext()) effect_->DeInitGL();
}

void MemoryRig::Set(const char* name, float value) {
  const auto param = effect_->GetParam(name);
  if (!param) {
    ADD_FAILURE() << "no parameter " << name;
    return;
  }
  param->SetValue(value);
}

FFResult MemoryRig::Render(double hostTime, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const Image input = Image::Filled(width_, height_, r, g, b, 255);
  input_.Upload(input.rgba.data(), input.width, input.height, hostkit::RowOrder::BottomUp, {});
  effect_->SetTime(hostTime);
  glBindFramebuffer(GL_FRAMEBUFFER, output_.Framebuffer());
  glViewport(0, 0, width_, height_);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  FFGLTextureStruct record = input_.Record();
  FFGLTextureStruct* inputs[1] = {&record};
  ProcessOpenGLStruct frame{1, inputs, output_.Framebuffer()};
  const FFResult result = effect_->ProcessOpenGL(&frame);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return result;
}

std::array<int, 4> MemoryRig::Centre() {
  const Image out = ReadFramebuffer(output_);
  const std::uint8_t* p = out.At(width_ / 2, height_ / 2);
  return {p[0], p[1], p[2], p[3]};
}

void MemoryRig::SetViewport(int width, int height) {
  const FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(width),
                                    static_cast<FFUInt32>(height)};
  effect_->Resize(&viewport);
}

std::vector<float> ReadTextureRGBA32F(unsigned texture, int width, int height) {
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  std::vector<float> pixels = ReadPixelsRGBA32F(fbo, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  return pixels;
}

float StateCentreAlpha(const fx::Memories& memories) {
  const fx::TexelSize size = memories.StateTexelSize();
  const std::vector<float> state = ReadTextureRGBA32F(memories.StateTexture(), size.width, size.height);
  return state[(static_cast<std::size_t>(size.height / 2) * size.width + size.width / 2) * 4 + 3];
}

}  // namespace orvo::test
