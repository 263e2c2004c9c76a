// Shared pieces of the analysis-field tests.
#include "FieldsTestSupport.h"

#include <algorithm>

#include "gl/GL.h"

namespace orvo::fields::test {

// Generates pictures on the CPU, uploads them as host textures, runs frames and reads the results
// back as floats. A test usually goes from Picture through InputFrom and StabInputsFor to
// RunFrame, then to ReadTexture. The fixture owns the quad, the fields and a host clock that
// carries on from frame to frame, also when MakeFields replaces the fields.
Picture::Picture(int w, int h, Rgba8 fill) : width(w), height(h) {
  pixels.resize(static_cast<std::size_t>(w) * h * 4);
  FillRect(0, 0, w, h, fill);
}

void Picture::Set(int x, int y, Rgba8 value) {
  // Pixels outside the picture are dropped, so FillRect may overhang an edge.
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  std::copy(value.begin(), value.end(),
            pixels.begin() + (static_cast<std::size_t>(y) * width + x) * 4);
}

void Picture::FillRect(int x0, int y0, int x1, int y1, Rgba8 value) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) Set(x, y, value);
  }
}

hostkit::InputTexture InputFrom(const Picture& picture) {
  hostkit::InputTexture input;
  Upload(input, picture);
  return input;
}

void Upload(hostkit::InputTexture& input, const Picture& picture) {
  EXPECT_TRUE(input.Upload(picture.pixels.data(), picture.width, picture.height));
}

StabInputs StabInputsFor(const hostkit::InputTexture& input) {
  // Only the handle is copied, so the InputTexture has to stay in scope while frames use it.
  StabInputs stab;
  stab.hostInput = input.Handle();
  return stab;
}

std::array<float, 4> Readback::At(int x, int y) const {
  // Coordinates past an edge read the edge texel, as when AtUV turns u = 1 into x = width. The
  // read-back must not be empty.
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  const float* p = &texels[(static_cast<std::size_t>(y) * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

std::array<float, 4> Readback::AtUV(float u, float v) const {
  return At(static_cast<int>(u * static_cast<float>(width)),
            static_cast<int>(v * static_cast<float>(height)));
}

Readback ReadTexture(unsigned texture) {
  Readback out;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &out.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &out.height);
  out.texels.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, out.texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return out;
}

Rgba8 Grey(std::uint8_t level, std::uint8_t alpha) {
  // Rounds to nearest in int: level 120 at alpha 200 gives 24127 / 255 = 94.
  const auto premultiplied = static_cast<std::uint8_t>((level * alpha + 127) / 255);
  return {premultiplied, premultiplied, premultiplied, alpha};
}

void FieldsFixture::SetUp() {
  GLTest::SetUp();
  ASSERT_TRUE(quad_.Create(false));
}

void FieldsFixture::TearDown() {
  // GL objects go before the base class tears down; fields_ is null if MakeFields never ran.
  if (fields_) fields_->Release();
  fields_.reset();
  quad_.Release();
  GLTest::TearDown();
}

void FieldsFixture::MakeFields(bool motionEnabled, bool genericInertia, int fieldHeight) {
  if (fields_) fields_->Release();
  fields_ = std::make_unique<AnalysisFields>(motionEnabled, genericInertia);
  ASSERT_TRUE(fields_->Init());
  ASSERT_TRUE(fields_->EnsureFieldTargets(480, fieldHeight));
}

unsigned FieldsFixture::RunFrame(const StabInputs& stab, FieldsInputs fields, double step) {
  hostTime_ += step;
  // The stabiliser runs first because its result is the field passes' input; frameInput and
  // hostTime set by the caller are overwritten.
  const unsigned input = fields_->RunStab(stab, quad_);
  fields.frameInput = input;
  fields.hostTime = hostTime_;
  fields_->RunFields(fields, quad_);
  return input;
}

}  // namespace orvo::fields::test
