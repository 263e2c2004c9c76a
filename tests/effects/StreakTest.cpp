// The streak effect end to end through the loaded plugin: what a host sees in
// its framebuffer for the effect's own edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/Luma.h"
#include "support/PluginFixture.h"

namespace orvo::test {
namespace {

constexpr int kW = 64;
constexpr int kH = 36;

float Smoothstep(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Brightness of a pixel's colour channels, premultiplied.
int Sum(const Image& image, int x, int y) {
  const std::uint8_t* p = image.At(x, y);
  return p[0] + p[1] + p[2];
}

TEST(Streak, ThresholdOneOnlyDarkensToKeepTimesDarken) {
  PluginRig rig(kW, kH);
  ASSERT_TRUE(rig.Ok());
  rig.Set("Threshold", 1.0f);
  const Image card = TestCard(kW, kH);
  ASSERT_TRUE(rig.Render(card, 0.0).Succeeded());
  const Image out = rig.Output();
  const float factor = 0.15f * (1.0f - 0.7f * 0.85f);  // 0.06075 at the defaults
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      for (int c = 0; c < 4; ++c) {
        const float expected = c == 3 ? card.At(x, y)[3] : card.At(x, y)[c] * factor;
        ASSERT_NEAR(out.At(x, y)[c], expected, 1.0f) << x << "," << y << " channel " << c;
      }
}

TEST(Streak, LengthZeroCollapsesToThePixelsOwnGlow) {
  PluginRig rig(kW, kH);
  ASSERT_TRUE(rig.Ok());
  rig.Set("Length", 0.0f);
  const Image card = TestCard(kW, kH);
  ASSERT_TRUE(rig.Render(card, 0.0).Succeeded());
  const Image out = rig.Output();
  const float keep = 0.15f * (1.0f - 0.7f * 0.85f);
  const float gain[3] = {0.85f * 1.2f, 0.95f * 1.2f, 1.1f * 1.2f};
  for (int y = 0; y < kH; y += 3)
    for (int x = 0; x < kW; x += 3) {
      float s[3];
      for (int c = 0; c < 3; ++c) s[c] = card.At(x, y)[c] / 255.0f;
      const float luma = Luma(s[0], s[1], s[2]);
      const float w = Smoothstep(0.55f, 0.9f, luma);
      for (int c = 0; c < 3; ++c) {
        const float expected = std::min(1.0f, s[c] * keep + s[c] * w * gain[c]) * 255.0f;
        ASSERT_NEAR(out.At(x, y)[c], expected, 1.5f) << x << "," << y << " channel " << c;
      }
    }
}

TEST(Streak, MixZeroReturnsThePaddedInputUnchanged) {
  PluginRig rig(kW, kH);
  ASSERT_TRUE(rig.Ok());
  rig.Set("Mix", 0.0f);
  const Image card = TestCard(kW, kH);
  hostkit::TexturePadding padding;
  padding.right = 13;
  padding.top = 7;
  padding.fill = {255, 0, 255, 255};  // must never show
  ASSERT_TRUE(rig.Render(card, 0.0, padding).Succeeded());
  EXPECT_LE(MaxDifference(rig.Output(), card), 1);
}

// A bright square on a dark background; the streak runs from it along the
// direction, Length * 0.5 frame heights long.
TEST(Streak, DirectionThrowsStreaksForwardsMeasuredInFrameHeights) {
  Image input = Image::Filled(kW, kH, 10, 10, 10, 255);
  const int cx = 32, cy = 18;
  input.FillRect(cx - 1, cy - 1, cx + 2, cy + 2, 255, 255, 255, 255);
  struct Case {
    const char* name;
    float direction;
    int dx, dy;  // unit step along the streak, in pixels
  } const cases[] = {{"0 is right", 0.0f, 1, 0},
                     {"90 is up", 90.0f, 0, 1},
                     {"180 is left", 180.0f, -1, 0},
                     {"270 is down", 270.0f, 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PluginRig rig(kW, kH);
    ASSERT_TRUE(rig.Ok());
    rig.Set("Length", 1.0f);
    rig.Set("Direction", c.direction);
    ASSERT_TRUE(rig.Render(input, 0.0).Succeeded());
    const Image out = rig.Output();
    const int background = Sum(out, 2, 2);
    // Half a frame height is 18 pixels whatever the direction (16:9 frame).
    for (int d : {4, 8, 12}) {
      EXPECT_GT(Sum(out, cx + c.dx * d, cy + c.dy * d), background + 30) << "forward " << d;
      EXPECT_LE(Sum(out, cx - c.dx * (d + 2), cy - c.dy * (d + 2)), background + 3)
          << "backward " << d;
    }
    // Fading with distance, gone past the streak's end.
    EXPECT_GT(Sum(out, cx + c.dx * 4, cy + c.dy * 4), Sum(out, cx + c.dx * 12, cy + c.dy * 12));
    if (c.dy == 0) {
      EXPECT_LE(Sum(out, cx + c.dx * 22, cy), background + 3) << "beyond half a frame height";
    }
  }
}

TEST(Streak, BrightPixelOnTransparentGroundGetsAlphaFromItsBrightness) {
  Image input = Image::Filled(kW, kH, 0, 0, 0, 0);
  input.FillRect(20, 17, 22, 19, 255, 255, 255, 255);
  PluginRig rig(kW, kH);
  ASSERT_TRUE(rig.Ok());
  rig.Set("Length", 1.0f);
  ASSERT_TRUE(rig.Render(input, 0.0).Succeeded());
  const Image out = rig.Output();
  EXPECT_EQ(out.At(5, 5)[3], 0) << "far from the streak stays transparent";
  EXPECT_EQ(out.At(10, 17)[3], 0) << "behind the source stays transparent";
  int previous = 256;
  for (int x = 24; x <= 36; x += 4) {
    const std::uint8_t* p = out.At(x, 17);
    EXPECT_GT(p[3], 0) << x;
    EXPECT_LE(p[3], previous) << x << ": alpha fades along the streak";
    previous = p[3];
    for (int c = 0; c < 3; ++c) EXPECT_LE(p[c], p[3]) << "premultiplied at " << x;
  }
  // 15 pixels on, the streak is at exp(-3 * 15/18) of its strength: alpha 2 * 0.082.
  EXPECT_NEAR(out.At(36, 17)[3], 2.0f * std::exp(-3.0f * 15.0f / 18.0f) * 255.0f, 12.0f);
}

// A still disc over transparency with a 12-pixel soft rim whose faintest
// texels (alpha 1..8 of 255) carry 8-bit noise: divided by their alpha, that
// noise is a saturated colour. Each tap counts only as far as it covers, so
// the rim must not throw opaque streaks over the transparency.
TEST(Streak, FaintRimTexelsStreakOnlyInProportionToTheirCoverage) {
  constexpr int w = 96, h = 64, cx = 48, cy = 32;
  constexpr float inner = 12.0f, rim = 12.0f;
  Image input = Image::Filled(w, h, 0, 0, 0, 0);
  unsigned noise = 12345u;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float r = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      const float coverage = std::clamp(1.0f - (r - inner) / rim, 0.0f, 1.0f);
      const int alpha = static_cast<int>(std::lround(coverage * 255.0f));
      std::uint8_t* p = input.At(x, y);
      p[3] = static_cast<std::uint8_t>(alpha);
      for (int c = 0; c < 3; ++c) {
        noise = noise * 1664525u + 1013904223u;
        // Grey 0.3 in the body; at the faintest alphas, noise up to the alpha.
        const int grey = static_cast<int>(std::lround(0.3f * static_cast<float>(alpha)));
        p[c] = static_cast<std::uint8_t>(alpha <= 8 ? (noise >> 16) % (alpha + 1) : grey);
      }
    }
  PluginRig rig(w, h);
  ASSERT_TRUE(rig.Ok());
  ASSERT_TRUE(rig.Render(input, 0.0).Succeeded());
  const Image out = rig.Output();
  int faint = 0, opaque = 0, worst = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int alpha = input.At(x, y)[3];
      if (alpha == 0 || alpha > 8) continue;
      ++faint;
      const int outAlpha = out.At(x, y)[3];
      worst = std::max(worst, outAlpha);
      if (outAlpha >= 200) ++opaque;
    }
  ASSERT_GT(faint, 40);
  EXPECT_EQ(opaque, 0) << opaque << " of " << faint << " faint rim pixels came out opaque";
  // A tap of alpha 8/255 adds at most 2 * 8/255 of coverage.
  EXPECT_LE(worst, 2 * 8 + 2) << "of " << faint << " faint rim pixels";
}

TEST(Streak, MotionRevealShowsTheEffectOnlyWhereThePictureMoves) {
  PluginRig rig(kW, kH);
  ASSERT_TRUE(rig.Ok());
  rig.Set("Threshold", 1.0f);  // the effect is a plain darkening: easy to tell apart
  rig.Set("Motion_Mode", 1.0f);
  rig.Set("Motion", 1.0f);
  const Image card = TestCard(kW, kH);
  double t = 0.0;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(rig.Render(card, t += 1.0 / 30.0).Succeeded());
  EXPECT_LE(MaxDifference(rig.Output(), card), 1) << "a still picture shows the input";

  // A bright square that jumps across the frame leaves a fresh motion mark.
  Image moved = card;
  moved.FillRect(40, 20, 52, 30, 255, 255, 255, 255);
  ASSERT_TRUE(rig.Render(moved, t += 1.0 / 30.0).Succeeded());
  const Image out = rig.Output();
  EXPECT_LT(Sum(out, 46, 25), Sum(moved, 46, 25) / 2) << "where it moved: the effect";
  EXPECT_NEAR(Sum(out, 60, 2), Sum(moved, 60, 2), 3) << "far from the motion: the input";

  // Without decay the trail is gone as soon as the picture stands still.
  rig.Set("Motion", 0.4f);
  rig.Set("Motion_Decay", 0.0f);
  for (int i = 0; i < 2; ++i) rig.Render(moved, t += 1.0 / 30.0);
  const Image faded = rig.Output();
  // Still again: 60 % effect, 40 % input.
  const float factor = 0.15f * (1.0f - 0.7f * 0.85f);
  const float expected = moved.At(60, 2)[0] * (0.6f * factor + 0.4f);
  EXPECT_NEAR(faded.At(60, 2)[0], expected, 1.5f);
}

}  // namespace
}  // namespace orvo::test
