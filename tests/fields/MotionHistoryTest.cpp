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
    input_ = std::make_unique<InputTexture>(SquareAt(10));
  }
  // Shows the square at x for one frame, motion reveal on or off.
  void Frame(int x, bool motionOn) {
    input_->Upload(SquareAt(x));
    StabInputs stab;
    stab.hostInput = input_->Name();
    stab.hardwareWidth = kWidth;
    stab.hardwareHeight = kHeight;
    stab.motionOn = motionOn;
    FieldsInputs fields;
    fields.motionSens = 0.5f;
    RunFrame(stab, fields);
  }
  std::unique_ptr<InputTexture> input_;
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

}  // namespace
}  // namespace orvo::fields::test
