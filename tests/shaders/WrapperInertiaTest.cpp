// The wrapper's inertia on the assembled streak program: the body's lookup
// moves against the displacement, the displacement is limited to 0.02 before
// "Inertia" scales it, small ones vanish, and the precomputed low-pass gives
// the same picture as the nine taps per pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "EffectProgramText.h"
#include "GlslEvaluator.h"
#include "gl/GL.h"
#include "gl/RenderTarget.h"
#include "gl/ScopedBindings.h"
#include "gl/ScreenQuad.h"
#include "gl/ShaderProgram.h"
#include "orvo_core_texts.h"
#include "support/GLTestContext.h"

namespace orvo::test {
namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 18;

// Opaque card whose red is u and green is v at every texel centre, so that a
// bilinear lookup reads back its own coordinate.
std::vector<float> CoordinateCard() {
  std::vector<float> rgba;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      rgba.insert(rgba.end(), {(x + 0.5f) / kWidth, (y + 0.5f) / kHeight, 0.0f, 1.0f});
  return rgba;
}

std::vector<float> Uniform(int w, int h, float r, float g, float b, float a) {
  std::vector<float> rgba;
  for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {r, g, b, a});
  return rgba;
}

float Smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// The lookup shift the wrapper applies for a displacement d.
void ExpectedShift(float dx, float dy, float inertia, float* sx, float* sy) {
  float len = std::sqrt(dx * dx + dy * dy);
  if (len > 0.02f) {
    dx *= 0.02f / len;
    dy *= 0.02f / len;
  }
  const float k = Smoothstep(0.0015f, 0.005f, len);
  *sx = dx * k * inertia;
  *sy = dy * k * inertia;
}

class WrapperInertiaTest : public GLTest {
 protected:
  // Renders the streak with Mix 0 (the output is the input at the body's
  // lookup) and a physics field holding displacement d everywhere, either per
  // pixel or through the precomputed low-pass field.
  std::vector<float> Render(float dx, float dy, float inertia, bool precomputed) {
    FloatTexture input(kWidth, kHeight, CoordinateCard());
    FloatTexture phys(8, 8,
                      Uniform(8, 8, 0.0f, 0.0f, precomputed ? 0.0f : dx, precomputed ? 0.0f : dy));
    FloatTexture low(8, 8, Uniform(8, 8, dx, dy, 0.0f, 1.0f));
    const std::vector<UnitTexture> textures = {
        {0, input.Name()}, {5, phys.Name()}, {15, low.Name()}};
    return RenderStreakMain(kWidth, kHeight, textures, [&](gl::ShaderProgram& program) {
      program.SetInt("inputTexture", 0);
      program.SetInt("physField", 5);
      program.SetInt("inertiaField", 15);
      program.SetFloat("fxInertiaPre", precomputed ? 1.0f : 0.0f);
      program.SetFloat("Mix", 0.0f);
      program.SetFloat("Length", 0.5f);
      program.SetFloat("Inertia", inertia);
    });
  }
};

TEST_F(WrapperInertiaTest, LookupMovesAgainstTheLimitedDisplacement) {
  struct Case {
    const char* name;
    float dx, dy, inertia;
  } const cases[] = {
      {"rightwards displacement looks left", 0.01f, 0.0f, 1.0f},
      {"downwards displacement looks up", 0.0f, -0.01f, 1.0f},
      {"limited to 0.02 along its direction", 0.03f, 0.04f, 1.0f},
      {"Inertia 2 doubles the limited shift", 0.05f, 0.0f, 2.0f},
      {"half Inertia", -0.012f, 0.009f, 0.5f},
      {"below the dead zone nothing moves", 0.001f, 0.0f, 2.0f},
      {"inside the soft edge of the dead zone", 0.003f, 0.0f, 1.0f},
      {"Inertia 0 leaves the lookup", 0.02f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    float sx = 0.0f, sy = 0.0f;
    ExpectedShift(c.dx, c.dy, c.inertia, &sx, &sy);
    for (bool precomputed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (precomputed ? ", precomputed" : ", per pixel"));
      const std::vector<float> out = Render(c.dx, c.dy, c.inertia, precomputed);
      ASSERT_EQ(out.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
      float worst = 0.0f;
      for (int y = 3; y < kHeight - 3; ++y)
        for (int x = 3; x < kWidth - 3; ++x) {
          const float* p = &out[(y * kWidth + x) * 4];
          const float u = (x + 0.5f) / kWidth, v = (y + 0.5f) / kHeight;
          worst = std::max({worst, std::fabs(p[0] - (u - sx)), std::fabs(p[1] - (v - sy))});
        }
      EXPECT_LT(worst, 2e-4f) << "expected shift " << sx << ", " << sy;
    }
  }
}

}  // namespace
}  // namespace orvo::test
