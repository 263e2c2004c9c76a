/*
 * Builds a probe effect whose optional memories follow a MemoryOptions value, and drives it with
 * frames of one flat colour. MemoryRig hands the effect to its DirectRig and keeps a raw pointer
 * for access. Results come back as the centre output pixel or, for float textures, through a
 * temporary framebuffer.
 */
#include "MemoryEffect.h"

#include <array>

#include "gl/GL.h"
#include "test_fx_texts.h"

namespace orvo::test {

MemoryEffect::MemoryEffect(const MemoryOptions& o) {
  AddParam(ffglqs::ParamRange::Create("Probe", 0.0f, 0.0f, 9.0f));
  AddParam(ffglqs::ParamRange::Create("Motion_Sens", 0.5f, 0.0f, 1.0f));
  if (o.withDelay) AddParam(ffglqs::ParamRange::Create("Delay", 0.1f, 0.0f, 2.0f));
  if (o.historyCount > 0) EnableHistory(o.historyCount, o.historyScale, o.historyInterval);
  if (o.pre) EnablePre(o.preScale, o.preBudget, o.preFixedWidth, o.preFixedHeight);
  if (o.state) EnableState(o.stateScale, o.stateIterations);
  Finalise(testglsl::kMemoryProbeBody, 0, 0, 2);  // no 3D, "Full Frame" scope
}

namespace {

std::unique_ptr<MemoryEffect> MakeMemoryEffect(const MemoryOptions& options, MemoryEffect** raw) {
  auto effect = std::make_unique<MemoryEffect>(options);
  *raw = effect.get();
  return effect;
}

}  // namespace

// effect_ is declared before rig_, so it is nulled first and then filled while rig_ is being
// built. Swapping the two members would let the null overwrite the pointer.
MemoryRig::MemoryRig(const MemoryOptions& options, int width, int height)
    : effect_(nullptr),
      rig_(width, height, MakeMemoryEffect(options, &effect_)),
      width_(width),
      height_(height) {}

FFResult MemoryRig::Render(double hostTime, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return rig_.Render(Image::Filled(width_, height_, r, g, b, 255), hostTime);
}

std::array<int, 4> MemoryRig::Centre() {
  const Image out = rig_.Output();
  const std::uint8_t* p = out.At(width_ / 2, height_ / 2);
  return {p[0], p[1], p[2], p[3]};
}

// width_ and height_ stay as they were, so later frames keep their input size and Centre keeps its
// pixel.
void MemoryRig::SetViewport(int width, int height) {
  const FFGLViewportStruct viewport{0, 0, static_cast<FFUInt32>(width),
                                    static_cast<FFUInt32>(height)};
  rig_.Effect().Resize(&viewport);
}

std::vector<float> ReadTextureRGBA32F(unsigned texture, int width, int height) {
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  std::vector<float> pixels = ReadPixelsRGBA<float>(fbo, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  return pixels;
}

float StateCentreAlpha(const fx::Memories& memories) {
  const fx::TexelSize size = memories.StateTexelSize();
  const std::vector<float> state =
      ReadTextureRGBA32F(memories.StateTexture(), size.width, size.height);
  // Row times width plus column, four floats a texel, alpha last: at 32 x 18 that is (9 * 32 + 16)
  // * 4 + 3 = 1219.
  return state[(static_cast<std::size_t>(size.height / 2) * size.width + size.width / 2) * 4 + 3];
}

}  // namespace orvo::test
