// Shared pieces of the analysis-field tests: generated input pictures, texture
// read-back and a fixture that owns an initialised AnalysisFields with a quad.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "HostTextures.h"
#include "fields/AnalysisFields.h"
#include "gl/ScreenQuad.h"
#include "support/GLTestContext.h"

namespace orvo::fields::test {

using Rgba8 = std::array<std::uint8_t, 4>;

// An RGBA8 picture in host orientation (row 0 at the bottom), premultiplied.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  Picture(int w, int h, Rgba8 fill);
  void Set(int x, int y, Rgba8 value);
  void FillRect(int x0, int y0, int x1, int y1, Rgba8 value);  // [x0, x1) x [y0, y1)
};

// The host's input texture made from, or refilled with, a picture.
hostkit::InputTexture InputFrom(const Picture& picture);
void Upload(hostkit::InputTexture& input, const Picture& picture);
// The stabiliser's inputs for that texture, everything else at its default.
StabInputs StabInputsFor(const hostkit::InputTexture& input);

// The four channels of every texel of a texture, bottom row first.
struct Readback {
  int width = 0;
  int height = 0;
  std::vector<float> texels;
  std::array<float, 4> At(int x, int y) const;
  // The texel under a point of uv space.
  std::array<float, 4> AtUV(float u, float v) const;
};
Readback ReadTexture(unsigned texture);

// Premultiplied opaque grey of a straight level.
Rgba8 Grey(std::uint8_t level, std::uint8_t alpha = 255);

class FieldsFixture : public orvo::test::GLTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Replaces the fields with a fresh, initialised object and makes its field set.
  void MakeFields(bool motionEnabled, bool genericInertia, int fieldHeight = 270);

  // One frame: "stab" then "fields", the host time advancing by step seconds.
  unsigned RunFrame(const StabInputs& stab, FieldsInputs fields, double step = 1.0 / 60.0);

  gl::ScreenQuad quad_;
  std::unique_ptr<AnalysisFields> fields_;
  double hostTime_ = 100.0;
};

}  // namespace orvo::fields::test
