// The mask field: modes of the mask, blurs, supersampling over a padded
// input, temporal smoothing and its warm-up.
#include <gtest/gtest.h>

#include <cmath>

#include "FieldsTestSupport.h"
#include "support/DirectRig.h"
#include "support/Luma.h"

namespace orvo::fields::test {
namespace {

constexpr float kHalfTolerance = 2e-3f;  // GL_RGBA16F storage of values up to 1

// The straight colour's luma of a premultiplied pixel.
float StraightLuma(const Rgba8& p) {
  if (p[3] == 0) return 0.f;
  return orvo::test::Luma(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f) / (p[3] / 255.f);
}

class MaskField : public FieldsFixture {
 protected:
  void SetUp() override {
    FieldsFixture::SetUp();
    MakeFields(false, false, 36);
  }
  // One frame of a flat picture; returns the mask field.
  Readback FlatFrame(Rgba8 colour, float maskMode, float edgeSmooth = 0.f) {
    Picture picture(32, 18, colour);
    hostkit::InputTexture input = InputFrom(picture);
    StabInputs stab = StabInputsFor(input);
    FieldsInputs fields;
    fields.maskMode = maskMode;
    fields.edgeSmooth = edgeSmooth;
    RunFrame(stab, fields);
    return ReadTexture(fields_->MaskFieldTexture());
  }
};

struct ModeCase {
  const char* name;
  float maskMode;
  Rgba8 colour;
  float expectedMask;
};

// A flat picture gives a flat field: the blurs of a constant stay constant,
// and the luma channel holds straight luma times alpha.
TEST_F(MaskField, ModesOfTheMask) {
  const ModeCase cases[] = {
      {"full frame, transparent black", 2.f, {0, 0, 0, 0}, 1.f},
      {"full frame, half alpha grey", 2.f, Grey(200, 128), 1.f},
      {"alpha passes coverage", 0.f, Grey(90, 128), 128 / 255.f},
      {"alpha, opaque", 0.f, Grey(10), 1.f},
      {"alpha, transparent", 0.f, {0, 0, 0, 0}, 0.f},
      {"unknown mode 3 acts as alpha", 3.f, Grey(90, 51), 51 / 255.f},
      {"luma key, luma 0.16 is in", 1.f, Grey(41), 1.f},
      {"luma key, white is in", 1.f, Grey(255), 1.f},
      {"luma key, luma 0.08 is out", 1.f, Grey(20), 0.f},
      {"luma key, black is out", 1.f, Grey(0), 0.f},
      {"luma key, straight colour counts", 1.f, Grey(255, 60), 1.f},
      {"luma key, transparent white is out", 1.f, {255, 255, 255, 0}, 0.f},
      {"luma key, halfway is half in", 1.f, Grey(31), 0.5f},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Readback field = FlatFrame(c.colour, c.maskMode);
    // Mid-level luma key: smoothstep at the exact straight luma.
    float expected = c.expectedMask;
    if (c.maskMode == 1.f && expected == 0.5f) {
      const float t = (StraightLuma(c.colour) - 0.08f) / 0.08f;
      expected = t * t * (3.f - 2.f * t);
    }
    const float luma = StraightLuma(c.colour) * c.colour[3] / 255.f;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{240, 18}, std::pair{479, 35}}) {
      const auto texel = field.At(x, y);
      EXPECT_NEAR(texel[0], expected, kHalfTolerance) << "r at " << x << "," << y;
      EXPECT_NEAR(texel[1], expected, kHalfTolerance) << "g at " << x << "," << y;
      EXPECT_NEAR(texel[2], expected, kHalfTolerance) << "b at " << x << "," << y;
      EXPECT_NEAR(texel[3], luma, kHalfTolerance) << "a at " << x << "," << y;
    }
  }
}

// The image covers 48 x 36 of a 64 x 48 texture whose padding is opaque white;
// only the bottom-left quarter of the image is opaque.
TEST_F(MaskField, ReadsOnlyTheImagePartOfAPaddedInput) {
  Picture picture(64, 48, Grey(255));
  picture.FillRect(0, 0, 48, 36, {0, 0, 0, 0});
  picture.FillRect(0, 0, 24, 18, Grey(255));
  hostkit::InputTexture input = InputFrom(picture);
  StabInputs stab = StabInputsFor(input);
  stab.hardwareWidth = 64;
  stab.hardwareHeight = 48;
  FieldsInputs fields;
  fields.maxUV[0] = 48.f / 64.f;
  fields.maxUV[1] = 36.f / 48.f;
  fields.edgeSmooth = 0.f;
  RunFrame(stab, fields);
  const Readback field = ReadTexture(fields_->MaskFieldTexture());
  struct Probe {
    const char* name;
    float u, v;
    float mask;
  } probes[] = {
      {"opaque quarter", 0.2f, 0.2f, 1.f},
      {"right of it", 0.8f, 0.2f, 0.f},
      {"above it", 0.2f, 0.8f, 0.f},
      {"far corner", 0.8f, 0.8f, 0.f},
  };
  for (const Probe& p : probes) {
    EXPECT_NEAR(field.AtUV(p.u, p.v)[0], p.mask, kHalfTolerance) << p.name;
  }
}

// Blurs: the small one spreads over a few texels, the large one much further,
// and both keep a symmetric edge at one half.
TEST_F(MaskField, BlursSpreadTheMaskAcrossAnEdge) {
  Picture picture(32, 18, {0, 0, 0, 0});
  picture.FillRect(0, 0, 16, 18, Grey(255));  // left half opaque: edge at field x = 240
  hostkit::InputTexture input = InputFrom(picture);
  StabInputs stab = StabInputsFor(input);
  FieldsInputs fields;
  fields.edgeSmooth = 0.f;
  RunFrame(stab, fields);
  const Readback field = ReadTexture(fields_->MaskFieldTexture());
  const int y = 18;
  // Mask is hard apart from the linear filter of the input (1 input texel = 15 field texels).
  EXPECT_NEAR(field.At(200, y)[0], 1.f, kHalfTolerance);
  EXPECT_NEAR(field.At(280, y)[0], 0.f, kHalfTolerance);
  EXPECT_NEAR(field.At(239, y)[1] + field.At(240, y)[1], 1.f, 0.01f) << "small blur symmetric";
  EXPECT_NEAR(field.At(239, y)[2] + field.At(240, y)[2], 1.f, 0.01f) << "large blur symmetric";
  // 18 texels left of the edge the small blur is saturated, the large one is not.
  EXPECT_NEAR(field.At(222, y)[1], 1.f, kHalfTolerance);
  EXPECT_LT(field.At(222, y)[2], 0.97f);
  EXPECT_GT(field.At(222, y)[2], 0.6f);
  // Rows are alike: the vertical pass of a column-constant field changes nothing.
  EXPECT_NEAR(field.At(222, 0)[2], field.At(222, y)[2], kHalfTolerance);
}

TEST_F(MaskField, EdgeSmoothZeroGivesTheRawFieldExactly) {
  Picture picture(32, 18, Grey(30, 80));
  picture.FillRect(5, 3, 20, 12, Grey(230, 250));
  hostkit::InputTexture input = InputFrom(picture);
  StabInputs stab = StabInputsFor(input);
  FieldsInputs fields;
  fields.edgeSmooth = 0.f;
  for (int frame = 0; frame < 4; ++frame) {
    picture.FillRect(5 + frame, 3, 20 + frame, 12,
                     Grey(static_cast<std::uint8_t>(100 + 30 * frame), 250));
    Upload(input, picture);
    RunFrame(stab, fields);
    const Readback smoothed = ReadTexture(fields_->MaskFieldTexture());
    const Readback raw = ReadTexture(fields_->RawFieldTexture());
    ASSERT_EQ(smoothed.texels.size(), raw.texels.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < raw.texels.size(); ++i)
      differing += smoothed.texels[i] != raw.texels[i];
    EXPECT_EQ(differing, 0u) << "frame " << frame;
  }
}

// Three frames of rising alpha at Edge_Smooth 0.8: the first two are written
// unsmoothed, the third blends with the previous result.
TEST_F(MaskField, SmoothingStartsWithTheThirdFrameAfterCreation) {
  const std::uint8_t alphas[] = {200, 220, 240, 250};
  float previous = 0.f;
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    const Readback field = FlatFrame(Grey(128, alphas[frame]), 0.f, 0.8f);
    const float current = alphas[frame] / 255.f;
    float expected = current;
    if (frame >= 2) {
      const float d = std::fabs(current - previous);
      float t = std::fmin(std::fmax((d - 0.06f) / 0.29f, 0.f), 1.f);
      const float a = std::fmin(0.28f + t * t * (3.f - 2.f * t), 1.f);
      expected = previous + (current - previous) * a;
    }
    EXPECT_NEAR(field.At(100, 10)[0], expected, kHalfTolerance);
    EXPECT_NEAR(field.At(100, 10)[2], expected, kHalfTolerance);
    previous = field.At(100, 10)[0];
  }
  EXPECT_EQ(fields_->MaskWarm(), 0);
}

// Large jumps (over 0.35 in a channel) are taken at once even while smoothing.
TEST_F(MaskField, SmoothingTakesLargeChangesAtOnce) {
  for (int frame = 0; frame < 3; ++frame) FlatFrame(Grey(128, 0), 0.f, 1.f);
  const Readback field = FlatFrame(Grey(128, 255), 0.f, 1.f);
  EXPECT_NEAR(field.At(100, 10)[0], 1.f, kHalfTolerance);
}

// Through the whole frame: "Scope" and "Mask_Source" decide the mode the
// mask pass gets. The picture is transparent on the left, a bright opaque
// block top right and a dark opaque block (luma below the key) bottom right.
TEST(MaskModeInTheFrame, ScopeAndMaskSourceChooseTheMask) {
  struct Case {
    const char* name;
    float scope, source;
    float mode;
    float left, brightRight, darkRight;  // expected mask
  } const cases[] = {
      {"Person, alpha", 1.f, 0.f, 0.f, 0.f, 1.f, 1.f},
      {"Person, luma key", 1.f, 1.f, 1.f, 0.f, 1.f, 0.f},
      {"Full Frame overrides alpha", 0.f, 0.f, 2.f, 1.f, 1.f, 1.f},
      {"Full Frame overrides the luma key", 0.f, 1.f, 2.f, 1.f, 1.f, 1.f},
  };
  orvo::test::Image picture = orvo::test::Image::Filled(64, 36, 0, 0, 0, 0);
  picture.FillRect(32, 18, 64, 36, 230, 230, 230, 255);
  picture.FillRect(32, 0, 64, 18, 10, 10, 10, 255);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orvo::test::DirectRig rig(64, 36);
    ASSERT_TRUE(rig.Ok());
    rig.Set("Scope", c.scope);
    rig.Set("Mask_Source", c.source);
    rig.Set("Edge_Smooth", 0.f);  // the raw mask, no temporal smoothing
    ASSERT_EQ(rig.Render(picture, 0.0), FF_SUCCESS);
    EXPECT_EQ(rig.Effect().LastFrame().maskMode, c.mode);
    const Readback mask = ReadTexture(rig.Effect().Fields()->MaskFieldTexture());
    EXPECT_NEAR(mask.AtUV(0.2f, 0.5f)[0], c.left, kHalfTolerance) << "transparent left";
    EXPECT_NEAR(mask.AtUV(0.8f, 0.8f)[0], c.brightRight, kHalfTolerance) << "bright block";
    EXPECT_NEAR(mask.AtUV(0.8f, 0.2f)[0], c.darkRight, kHalfTolerance) << "dark block";
  }
}

}  // namespace
}  // namespace orvo::fields::test
