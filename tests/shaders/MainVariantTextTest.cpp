// Each per-frame variant of the assembled main program against the full
// program, drawn into float targets over busy fields: wherever the frame's
// uniforms let the variant leave a block out, every float of every pixel
// must be the same, including the precomputed inertia field that only very
// large frames use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EffectProgramText.h"
#include "GlslEvaluator.h"
#include "fx/MainVariants.h"
#include "gl/ShaderProgram.h"
#include "orvo_core_texts.h"
#include "support/GLTestContext.h"

namespace orvo::test {
namespace {

// The input and reveal textures share this 40 x 24 size with the drawn target, while the mask,
// physics and low-pass fields are 48 x 27.
constexpr int kWidth = 40;
constexpr int kHeight = 24;

// A deterministic pattern per texture: smooth waves, so that gradients,
// thresholds and the reveal trail all vary across the frame.
std::vector<float> Waves(int w, int h, float seed, float low, float high) {
  std::vector<float> rgba;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        // Higher channels wave faster across x and slower along y: channel 0 moves by 0.37 per
        // column and 0.69 per row, channel 3 by 1.48 per column and not at all per row.
        const float t = 0.5f + 0.5f * std::sin(seed + 0.37f * x * (c + 1) + 0.23f * y * (3 - c));
        rgba.push_back(low + (high - low) * t);
      }
  return rgba;
}

// Opaque-ish premultiplied input with bright parts for the streak.
std::vector<float> Picture() {
  std::vector<float> rgba = Waves(kWidth, kHeight, 1.0f, 0.0f, 1.0f);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    // Alpha is squeezed into 0.3..1, so a wave value of 0.5 becomes 0.65. Scaling the colours by
    // it keeps them at or below alpha, as premultiplied input requires.
    const float a = 0.3f + 0.7f * rgba[i + 3];
    for (int c = 0; c < 3; ++c) rgba[i + c] *= a;
    rgba[i + 3] = a;
  }
  return rgba;
}

// One frame's uniform values. The same row chooses the variant in FeaturesOf and is bound to both
// programs, so the two cannot drift apart.
struct Row {
  const char* name;
  float inertia, inertiaPre, studio, motionMode, motion, volume;
};

// Turns uniform values into the blocks a variant keeps. A value exactly at a threshold counts as
// off: studio 0.001 drops the relief, 0.0011 keeps it.
fx::MainFeatures FeaturesOf(const Row& r) {
  fx::MainFeatures m;
  m.inertia = r.inertia > 0.0f;
  m.inertiaField = r.inertiaPre > 0.5f;
  m.relief = r.studio > 0.001f;
  // Reveal needs both the mode and an amount, so the defaults row, with motion 1 but mode 0,
  // leaves it out.
  m.reveal = r.motionMode > 0.5f && r.motion > 0.001f;
  // Written as a negated comparison, so a NaN volume keeps the block; the plain comparisons above
  // turn false on NaN.
  m.volume = !(r.volume <= 0.001f);
  return m;
}

class MainVariantTextTest : public GLTest {};

TEST_F(MainVariantTextTest, VariantFloatsEqualTheFullProgramsFloats) {
  const Row rows[] = {
      {"defaults", 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f},
      {"precomputed inertia field", 1.5f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f},
      {"precomputed field, everything on", 2.0f, 1.0f, 1.0f, 1.0f, 0.7f, 1.0f},
      {"nine taps, everything on", 2.0f, 0.0f, 0.8f, 1.0f, 1.0f, 0.6f},
      {"everything off", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      {"edges that stay off", 0.0f, 1.0f, 0.001f, 1.0f, 0.001f, 0.001f},
      {"edges just on", 1e-6f, 0.0f, 0.0011f, 0.51f, 0.0011f, 0.0011f},
      {"relief and reveal", 0.0f, 0.0f, 0.5f, 1.0f, 0.4f, 0.0f},
  };
  FloatTexture input(kWidth, kHeight, Picture());
  FloatTexture mask(48, 27, Waves(48, 27, 2.0f, 0.0f, 1.0f));
  // Values run from -0.03 to 0.03, on both sides of the 0.02 at which the wrapper limits a
  // displacement.
  FloatTexture phys(48, 27, Waves(48, 27, 3.0f, -0.03f, 0.03f));
  FloatTexture reveal(kWidth, kHeight, Waves(kWidth, kHeight, 4.0f, 0.0f, 0.8f));
  FloatTexture low(48, 27, Waves(48, 27, 5.0f, -0.03f, 0.03f));
  // These unit numbers must match the sampler values set in bind below.
  const std::vector<UnitTexture> textures = {
      {0, input.Name()}, {1, mask.Name()}, {5, phys.Name()}, {6, reveal.Name()}, {15, low.Name()}};
  const std::string full = StreakMainFragment();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // Both programs are set up by this one lambda, so only their text differs. Mix stays at 1
    // because 0 would pass the input through and hide differences in the streak.
    const auto bind = [&](gl::ShaderProgram& program) {
      program.SetInt("inputTexture", 0);
      program.SetInt("maskField", 1);
      program.SetInt("physField", 5);
      program.SetInt("revealField", 6);
      program.SetInt("inertiaField", 15);
      program.SetFloat("fxInertiaPre", r.inertiaPre);
      program.SetFloat("Inertia", r.inertia);
      program.SetFloat("Studio_3D", r.studio);
      program.SetFloat("Motion_Mode", r.motionMode);
      program.SetFloat("Motion", r.motion);
      program.SetFloat("Volume_3D", r.volume);
      program.SetFloat("Length", 0.6f);
      program.SetFloat("Direction", 30.0f);
      program.SetFloat("Threshold", 0.4f);
      program.SetFloat("Darken", 0.85f);
      program.SetFloat("Keep", 0.15f);
      program.SetFloat("Mix", 1.0f);
      program.SetFloat("time", 1.25f);
    };
    const std::vector<float> expected = RenderMainText(full, kWidth, kHeight, textures, bind);
    const std::vector<float> actual =
        RenderMainText(fx::VariantFragment(full, FeaturesOf(r)), kWidth, kHeight, textures, bind);
    ASSERT_EQ(actual.size(), expected.size());
    // Two empty results would match without comparing anything, so emptiness has to fail
    // separately.
    ASSERT_FALSE(expected.empty());
    std::size_t differing = 0, first = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // Comparing bytes is stricter than ==: 0.0 and -0.0 differ, while NaNs with the same bits
      // match.
      if (std::memcmp(&actual[i], &expected[i], sizeof(float)) == 0) continue;
      // Only the first index is kept for the message. Index 170, for example, is channel 2 of
      // pixel 42, which is column 2 of row 1 at width 40.
      if (differing++ == 0) first = i;
    }
    EXPECT_EQ(differing, 0u) << "first at float " << first << ": " << actual[first] << " against "
                             << expected[first];
  }
}

}  // namespace
}  // namespace orvo::test
