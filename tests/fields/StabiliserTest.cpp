// The "stab" group: when the stabiliser and the full-resolution history run,
// the size of their targets, and what the stabiliser does to alpha.
#include <gtest/gtest.h>

#include "FieldsTestSupport.h"

namespace orvo::fields::test {
namespace {

// One 8-bit step (about 0.0039) plus a little for float error, so a value one level off passes and
// one two levels off fails.
constexpr float k8BitTolerance = 1.f / 255.f + 1e-4f;

class Stabiliser : public FieldsFixture {
 protected:
  void SetUp() override {
    // GoogleTest calls just this override, so the base set-up has to be called by hand, and it
    // comes before the fields are made.
    FieldsFixture::SetUp();
    MakeFields(true, false, 16);
  }
  // The size matches the 32x18 pictures most tests use. The reduced scale and render size keep
  // their StabInputs defaults, so a test about sizes has to set them itself.
  StabInputs Inputs(unsigned hostInput, bool personScope, float edgeSmooth, bool motionOn) {
    StabInputs in;
    in.hostInput = hostInput;
    in.hardwareWidth = 32;
    in.hardwareHeight = 18;
    in.personScope = personScope;
    in.edgeSmooth = edgeSmooth;
    in.motionOn = motionOn;
    return in;
  }
};

struct DecisionCase {
  const char* name;
  bool personScope;
  float edgeSmooth;
  bool motionOn;
  bool stabiliser;
  bool history;
};

// Motion on runs both passes whatever the scope. With motion off, the stabiliser runs for the
// person scope alone, and an Edge_Smooth as small as 0.001 counts as zero.
TEST_F(Stabiliser, DecidesWhichPassesRun) {
  const DecisionCase cases[] = {
      {"full frame, motion off", false, 0.8f, false, false, false},
      {"person, Edge_Smooth 0.8", true, 0.8f, false, true, false},
      {"person, Edge_Smooth 0.001", true, 0.001f, false, false, false},
      {"person, Edge_Smooth 0", true, 0.f, false, false, false},
      {"full frame, motion on", false, 0.8f, true, true, true},
      {"person, Edge_Smooth 0, motion on", true, 0.f, true, true, true},
      {"person, Edge_Smooth 0.8, motion on", true, 0.8f, true, true, true},
  };
  Picture picture(32, 18, Grey(100));
  hostkit::InputTexture input = InputFrom(picture);
  for (const DecisionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fields are made anew for each row, so targets left by an earlier row cannot satisfy or spoil
    // the check that the reveal texture is 0 when the history is off.
    MakeFields(true, false, 16);
    const unsigned frameInput =
        fields_->RunStab(Inputs(input.Handle(), c.personScope, c.edgeSmooth, c.motionOn), quad_);
    EXPECT_EQ(fields_->StabActive(), c.stabiliser);
    EXPECT_EQ(fields_->HistActive(), c.history);
    if (c.stabiliser) {
      // Rules out that the stabilised texture is merely the input under another getter.
      EXPECT_NE(frameInput, input.Handle());
      EXPECT_EQ(frameInput, fields_->StabilisedTexture());
    } else {
      EXPECT_EQ(frameInput, input.Handle());
    }
    EXPECT_EQ(fields_->RevealFieldTexture() != 0, c.history);
  }
}

struct SizeCase {
  const char* name;
  int hardwareWidth, hardwareHeight;
  bool reducedScale;
  int renderWidth, renderHeight;
  int expectedWidth, expectedHeight;
};

// Each axis takes the smaller of texture and render size, but only at reduced scale: 96x54 against
// 40x100 gives 40x54, while the first row ignores its 48x27.
TEST_F(Stabiliser, TargetSizeFollowsTheTextureLimitedByTheReducedRenderSize) {
  const SizeCase cases[] = {
      {"full scale", 96, 54, false, 48, 27, 96, 54},
      {"reduced render size limits", 96, 54, true, 64, 36, 64, 36},
      {"reduced but larger render size", 96, 54, true, 200, 100, 96, 54},
      {"limits each axis on its own", 96, 54, true, 40, 100, 40, 54},
  };
  Picture picture(96, 54, Grey(100));
  hostkit::InputTexture input = InputFrom(picture);
  // The fields are kept between rows, so the targets must also shrink and grow again: 96x54,
  // 64x36, 96x54, 40x54.
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Motion is on so that the history runs too and there is a reveal texture to measure.
    StabInputs in = Inputs(input.Handle(), true, 0.8f, true);
    in.hardwareWidth = c.hardwareWidth;
    in.hardwareHeight = c.hardwareHeight;
    in.reducedScale = c.reducedScale;
    in.renderWidth = c.renderWidth;
    in.renderHeight = c.renderHeight;
    fields_->RunStab(in, quad_);
    EXPECT_EQ(fields_->StabWidth(), c.expectedWidth);
    EXPECT_EQ(fields_->StabHeight(), c.expectedHeight);
    const Readback stabilised = ReadTexture(fields_->StabilisedTexture());
    EXPECT_EQ(stabilised.width, c.expectedWidth);
    EXPECT_EQ(stabilised.height, c.expectedHeight);
    const Readback reveal = ReadTexture(fields_->RevealFieldTexture());
    EXPECT_EQ(reveal.width, c.expectedWidth) << "history follows the stabiliser";
  }
}

// Two warm-up frames pass alpha through; then small changes are smoothed with
// amin = 0.28 (Edge_Smooth 0.8, 60 fps) and large ones taken at once.
TEST_F(Stabiliser, SmoothsSmallAlphaChangesAfterTheWarmUp) {
  Picture picture(32, 18, Grey(200, 255));
  hostkit::InputTexture input = InputFrom(picture);
  const StabInputs in = Inputs(input.Handle(), true, 0.8f, false);
  // The order matters, as each frame is blended with the one before. Frames 2 and 3 both change
  // alpha by 25 levels, yet only the third is smoothed: 255 - 25 * 0.28 = 248.
  struct Frame {
    const char* name;
    std::uint8_t alpha;
    float expectedAlpha;
  } frames[] = {
      {"warm-up 1 passes through", 230, 230 / 255.f},
      {"warm-up 2 passes through", 255, 1.f},
      {"small drop is smoothed", 230, 1.f + (230 / 255.f - 1.f) * 0.28f},
      {"large drop is taken at once", 20, 20 / 255.f},
  };
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.name);
    // The inputs hold the handle taken before the loop, so each new picture goes into that same
    // texture.
    Upload(input, Picture(32, 18, Grey(200, f.alpha)));
    fields_->RunStab(in, quad_);
    const auto texel = ReadTexture(fields_->StabilisedTexture()).At(10, 10);
    EXPECT_NEAR(texel[3], f.expectedAlpha, k8BitTolerance + 1.f / 255.f);
    // The straight colour is kept: premultiplied rgb = 200/255 * alpha.
    EXPECT_NEAR(texel[0], 200 / 255.f * texel[3], 2 * k8BitTolerance);
  }
}

// The 8-bit target would hold a fading alpha one step above its goal forever,
// and its colour, borrowed frame after frame, would drift towards white; the
// smoothing arrives instead, so a pixel the performer left ends transparent.
TEST_F(Stabiliser, FadingAlphaReachesItsTargetInEightBits) {
  hostkit::InputTexture input = InputFrom(Picture(32, 18, Grey(200, 30)));
  const StabInputs in = Inputs(input.Handle(), true, 0.8f, false);
  // Two warm-up frames and one more, so that alpha 30 is the settled history before the drop to 0.
  for (int i = 0; i < 3; ++i) fields_->RunStab(in, quad_);
  Upload(input, Picture(32, 18, Grey(200, 0)));
  float previous = 1.0f;
  // Plain steps of 0.28 would stall: one level becomes 0.72 and rounds back to 1. Even without
  // rounding, 30 levels need about 13 steps to fall below half a level, so 20 frames leave room.
  for (int i = 0; i < 20; ++i) {
    fields_->RunStab(in, quad_);
    const auto texel = ReadTexture(fields_->StabilisedTexture()).At(10, 10);
    const float alpha = texel[3];
    EXPECT_LE(alpha, previous) << "frame " << i;
    // The borrowed colour must not drift brighter as alpha shrinks.
    if (alpha > 0.0f) {
      // Dividing by alpha gives back the straight colour, about 0.784, with a ceiling near 0.834.
      EXPECT_LE(texel[0] / alpha, 200 / 255.f + 0.05f) << "frame " << i;
    }
    previous = alpha;
  }
  // Compared without tolerance, because a leftover of a single level is the very failure this test
  // looks for.
  EXPECT_EQ(previous, 0.0f);
  EXPECT_EQ(ReadTexture(fields_->StabilisedTexture()).At(10, 10)[0], 0.0f);
}

// Edge_Smooth 0 with the motion reveal: alpha passes unchanged; a nearly
// transparent pixel borrows the colour of the previous frame.
TEST_F(Stabiliser, NearlyTransparentPixelsBorrowThePreviousColour) {
  Picture picture(32, 18, Grey(200, 255));
  picture.FillRect(0, 0, 8, 18, {0, 200, 0, 255});
  hostkit::InputTexture input = InputFrom(picture);
  const StabInputs in = Inputs(input.Handle(), false, 0.f, true);
  // Three frames again, to get past the warm-up with opaque green as the previous colour on the
  // left.
  fields_->RunStab(in, quad_);
  fields_->RunStab(in, quad_);
  fields_->RunStab(in, quad_);
  Picture faded(32, 18, Grey(200, 128));
  faded.FillRect(0, 0, 8, 18, {0, 0, 0, 4});  // alpha 0.016: colour unusable
  Upload(input, faded);
  fields_->RunStab(in, quad_);
  const Readback out = ReadTexture(fields_->StabilisedTexture());
  const auto faint = out.At(3, 9);
  EXPECT_NEAR(faint[3], 4 / 255.f, k8BitTolerance);
  EXPECT_NEAR(faint[0], 0.f, k8BitTolerance);
  // About 3 levels of green are expected and one is tolerated, so the black of the new input would
  // fail.
  EXPECT_NEAR(faint[1], 200 / 255.f * 4 / 255.f, k8BitTolerance) << "green of the previous frame";
  const auto half = out.At(20, 9);
  EXPECT_NEAR(half[3], 128 / 255.f, k8BitTolerance) << "amin 1: no smoothing";
  EXPECT_NEAR(half[0], 100 / 255.f, 2 * k8BitTolerance);
}

TEST_F(Stabiliser, ASkippedGroupRestartsWithAWarmUp) {
  Picture picture(32, 18, Grey(200));
  hostkit::InputTexture input = InputFrom(picture);
  // The warm-up counter goes from 2 to 1 to 0, and the third frame leaves it at 0.
  for (int i = 0; i < 3; ++i) fields_->RunStab(Inputs(input.Handle(), true, 0.8f, false), quad_);
  EXPECT_EQ(fields_->StabWarm(), 0);
  // Full frame with motion off needs neither pass, so the input comes straight back and the run of
  // frames is broken.
  EXPECT_EQ(fields_->RunStab(Inputs(input.Handle(), false, 0.8f, false), quad_), input.Handle());
  EXPECT_FALSE(fields_->StabActive());
  fields_->RunStab(Inputs(input.Handle(), true, 0.8f, false), quad_);
  EXPECT_EQ(fields_->StabWarm(), 1) << "set to 2, then one frame ran";
}

}  // namespace
}  // namespace orvo::fields::test
