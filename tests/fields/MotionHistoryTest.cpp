// Motion histories: the full-resolution history of the "stab" group and the
// low-resolution motion field of the "fields" group. A still picture leaves
// no marks, a moving square marks where it moved, warm-ups hide the first
// two frames, and marks fade once the motion stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "FieldsTestSupport.h"

namespace orvo::fields::test {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 36;

// A white 12 x 12 square on opaque black with its left edge at x.
Picture SquareAt(int x) {
  Picture picture(kWidth, kHeight, Grey(0));
  picture.FillRect(x, 12, x + 12, 24, Grey(255));
  return picture;
}

float MaxChannel(const Readback& r, int channel) {
  float m = 0.f;
  for (std::size_t i = static_cast<std::size_t>(channel); i < r.texels.size(); i += 4) {
    m = std::max(m, r.texels[i]);
  }
  return m;
}

class MotionHistory : public FieldsFixture {
 protected:
  void SetUp() override {
    FieldsFixture::SetUp();
    MakeFields(true, false, 270);
    input_ = std::make_unique<hostkit::InputTexture>(InputFrom(SquareAt(10)));
  }
  // Shows the square at x for one frame, motion reveal on or off, both
  // histories fading with the given "Motion_Decay".
  void Frame(int x, bool motionOn, float decay = 0.92f, double step = 1.0 / 60.0) {
    Upload(*input_, SquareAt(x));
    StabInputs stab = StabInputsFor(*input_);
    stab.hardwareWidth = kWidth;
    stab.hardwareHeight = kHeight;
    stab.motionOn = motionOn;
    stab.motionDecay = decay;
    FieldsInputs fields;
    fields.motionSens = 0.5f;
    fields.motionDecay = decay;
    RunFrame(stab, fields, step);
  }
  std::unique_ptr<hostkit::InputTexture> input_;
};

TEST_F(MotionHistory, FullResolutionMarksWhereTheSquareMoved) {
  Frame(10, false);
  Frame(10, false);
  // Switching the reveal on: two frames without raw marks even while moving.
  for (int i = 0; i < 2; ++i) {
    Frame(10 + 3 * i, true);
    EXPECT_EQ(MaxChannel(ReadTexture(fields_->RevealFieldTexture()), 1), 0.f) << "warm-up " << i;
  }
  for (int i = 0; i < 2; ++i) Frame(13, true);
  const Readback still = ReadTexture(fields_->RevealFieldTexture());
  EXPECT_EQ(MaxChannel(still, 1), 0.f) << "a still picture gives no raw marks";
  EXPECT_EQ(MaxChannel(still, 0), 0.f) << "nor history";

  Frame(19, true);  // square from x 13..24 to 19..30
  const Readback moved = ReadTexture(fields_->RevealFieldTexture());
  struct Probe {
    const char* name;
    int x, y;
    float raw;
  } probes[] = {
      {"vacated area", 15, 18, 1.f},
      {"newly covered area", 28, 18, 1.f},
      {"covered before and after", 21, 18, 0.f},
      {"background far away", 50, 5, 0.f},
      {"above the square", 21, 30, 0.f},
  };
  for (const Probe& p : probes) {
    const auto texel = moved.At(p.x, p.y);
    EXPECT_NEAR(texel[1], p.raw, 1e-3f) << p.name << " raw";
    EXPECT_NEAR(texel[0], p.raw, 1e-3f) << p.name << " history";
    EXPECT_EQ(texel[3], 1.f) << p.name;
  }

  Frame(19, true);
  const auto faded = ReadTexture(fields_->RevealFieldTexture()).At(15, 18);
  EXPECT_EQ(faded[1], 0.f) << "no raw change once still";
  EXPECT_GT(faded[0], 0.5f) << "the history fades";
  EXPECT_LT(faded[0], 0.99f) << "the history fades";
}

TEST_F(MotionHistory, LowResolutionMarksWhereTheSquareMoved) {
  // Fresh targets: two warm-up frames without marks although the square moves.
  for (int i = 0; i < 2; ++i) {
    Frame(4 + 3 * i, false);
    EXPECT_EQ(MaxChannel(ReadTexture(fields_->MotionFieldTexture()), 1), 0.f) << "warm-up " << i;
  }
  for (int i = 0; i < 2; ++i) Frame(7, false);
  const Readback still = ReadTexture(fields_->MotionFieldTexture());
  EXPECT_EQ(MaxChannel(still, 1), 0.f) << "a still picture gives no raw marks";
  EXPECT_EQ(MaxChannel(still, 0), 0.f) << "nor history";

  Frame(13, false);  // the motion field runs whatever the reveal says
  const Readback moved = ReadTexture(fields_->MotionFieldTexture());
  struct Probe {
    const char* name;
    float u, v;
    float raw;
  } probes[] = {
      {"vacated area", 9.5f / kWidth, 0.5f, 1.f},
      {"newly covered area", 22.f / kWidth, 0.5f, 1.f},
      {"covered before and after", 15.5f / kWidth, 0.5f, 0.f},
      {"background far away", 50.f / kWidth, 0.15f, 0.f},
  };
  for (const Probe& p : probes) {
    const auto texel = moved.AtUV(p.u, p.v);
    EXPECT_NEAR(texel[1], p.raw, 2e-3f) << p.name << " raw";
    EXPECT_NEAR(texel[0], p.raw, 2e-3f) << p.name << " history";
  }
  EXPECT_NEAR(moved.AtUV(15.5f / kWidth, 0.5f)[2], 1.f, 2e-3f) << "b holds the luma";
  EXPECT_NEAR(moved.AtUV(50.f / kWidth, 0.15f)[2], 0.f, 2e-3f) << "b holds the luma";
}

// Both histories are stored in few bits; a fading mark must still reach 0
// exactly and in bounded time, whatever the decay, or the reveal keeps part of
// the effect showing for ever. At most one 8-bit step per frame goes, so 255
// frames empty the 8-bit history; the half-float field loses at least half a
// step per frame.
TEST_F(MotionHistory, MarksFadeToZeroInBoundedTime) {
  struct Case {
    const char* name;
    float decay;
    int frameBound;  // 8-bit: one step a frame at the least; half floats: half a step
  } cases[] = {
      {"default decay", 0.92f, 60},
      {"long trails", 0.99f, 280},
      {"the longest trails", 0.999f, 520},
  };
  for (const Case& c : cases) {
    MakeFields(true, false, 27);
    for (int i = 0; i < 4; ++i) Frame(10, true, c.decay);
    for (int i = 0; i < 6; ++i) Frame(10 + 4 * i, true, c.decay);
    ASSERT_GT(MaxChannel(ReadTexture(fields_->RevealFieldTexture()), 0), 0.9f) << c.name;
    ASSERT_GT(MaxChannel(ReadTexture(fields_->MotionFieldTexture()), 0), 0.9f) << c.name;
    int frames = 0;
    float reveal = 1.f, motion = 1.f;
    while (frames < c.frameBound && (reveal > 0.f || motion > 0.f)) {
      for (int i = 0; i < 10; ++i) Frame(30, true, c.decay);
      frames += 10;
      reveal = MaxChannel(ReadTexture(fields_->RevealFieldTexture()), 0);
      motion = MaxChannel(ReadTexture(fields_->MotionFieldTexture()), 0);
    }
    EXPECT_EQ(reveal, 0.f) << c.name << " after " << frames << " still frames";
    EXPECT_EQ(motion, 0.f) << c.name << " after " << frames << " still frames";
  }
}

// Switching the reveal off and on again starts from a clean history: marks
// from before the pause are not motion now.
TEST_F(MotionHistory, RevealSwitchedBackOnShowsNoOldMarks) {
  for (int i = 0; i < 4; ++i) Frame(10, true);
  for (int i = 0; i < 3; ++i) Frame(10 + 4 * i, true, 0.999f);
  ASSERT_GT(MaxChannel(ReadTexture(fields_->RevealFieldTexture()), 0), 0.9f);
  for (int i = 0; i < 3; ++i) Frame(18, false, 0.999f);
  Frame(18, true, 0.999f);
  EXPECT_EQ(MaxChannel(ReadTexture(fields_->RevealFieldTexture()), 0), 0.f);
}

}  // namespace
}  // namespace orvo::fields::test
