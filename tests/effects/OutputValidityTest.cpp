// Whatever the settings, every frame the plugin writes is valid premultiplied
// colour: finite, 0 <= colour <= alpha <= 1. Hosts that render in floating
// point see what an 8-bit framebuffer would clamp away, so the checks read a
// float framebuffer.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "support/PluginFixture.h"

namespace orvo::test {
namespace {

constexpr int kW = 96;
constexpr int kH = 54;

// A figure in pure primaries with a half-covered rim, keyed over
// transparency, at column x: saturated colours are where relighting leaves
// the valid range.
Image FigureAt(int x) {
  Image image = Image::Filled(kW, kH, 0, 0, 0, 0);
  image.FillRect(x, 10, x + 14, 27, 0, 255, 0, 255);
  image.FillRect(x, 27, x + 14, 44, 255, 0, 0, 255);
  image.FillRect(x + 3, 44, x + 11, 52, 0, 0, 255, 255);
  image.FillRect(x - 2, 10, x, 44, 110, 10, 10, 110);
  return image;
}

struct Validity {
  float colourAboveAlpha = 0.f;  // largest colour - alpha
  float lowestColour = 0.f;      // most negative channel
  bool finite = true;
  bool alphaInRange = true;
};

Validity Check(const std::vector<float>& rgba) {
  Validity v;
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const float a = rgba[i + 3];
    if (!std::isfinite(a)) v.finite = false;
    if (a < 0.f || a > 1.f) v.alphaInRange = false;
    for (int c = 0; c < 3; ++c) {
      if (!std::isfinite(rgba[i + c])) v.finite = false;
      v.colourAboveAlpha = std::max(v.colourAboveAlpha, rgba[i + c] - a);
      v.lowestColour = std::min(v.lowestColour, rgba[i + c]);
    }
  }
  return v;
}

TEST(OutputValidity, Studio3DOnTransparentGroundStaysPremultiplied) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, float>> params;
  } const cases[] = {
      {"relief over long streaks with strong inertia",
       {{"Studio_3D", 1.0f},
        {"Length", 0.88f},
        {"Threshold", 0.16f},
        {"Inertia", 1.94f},
        {"Edge_Smooth", 0.2f}}},
      {"half relief with the motion reveal",
       {{"Studio_3D", 0.5f}, {"Threshold", 0.1f}, {"Motion_Mode", 1.0f}, {"Motion", 1.0f}}},
  };
  for (const Case& c : cases) {
    PluginRig rig(kW, kH, GL_RGBA16F);
    ASSERT_TRUE(rig.Ok());
    for (const auto& [name, value] : c.params) rig.Set(name, value);
    double t = 0.0;
    for (int frame = 0; frame < 8; ++frame) {
      ASSERT_TRUE(rig.Render(FigureAt(20 + 6 * frame), t += 1.0 / 30.0).Succeeded());
      const Validity v = Check(rig.OutputFloat());
      EXPECT_TRUE(v.finite) << c.name << ", frame " << frame;
      EXPECT_TRUE(v.alphaInRange) << c.name << ", frame " << frame;
      EXPECT_LE(v.colourAboveAlpha, 0.f) << c.name << ", frame " << frame;
      EXPECT_GE(v.lowestColour, 0.f) << c.name << ", frame " << frame;
    }
  }
}

}  // namespace
}  // namespace orvo::test
