// The physics field: body velocity from the flow of the mask, and the
// inertial displacement of the damped spring that lags the body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "FieldsTestSupport.h"

namespace orvo::fields::test {
namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 54;
constexpr float kMaxDisplacement = 0.08f + 1e-4f;  // limit plus half-float rounding

// A white 16 x 16 block on transparent black, bottom-left corner at (x, y).
Picture BlockAt(int x, int y) {
  Picture picture(kWidth, kHeight, {0, 0, 0, 0});
  picture.FillRect(x, y, x + 16, y + 16, Grey(255));
  return picture;
}

struct FieldSummary {
  float meanVelX = 0.f, meanVelY = 0.f;  // over texels that move
  float minDX = 0.f, maxDX = 0.f, minDY = 0.f, maxDY = 0.f;
  float maxAbsVel = 0.f, maxAbsD = 0.f;
  float cornerVel = 0.f;  // |vel| far from the block
};

FieldSummary Summarise(const Readback& phys) {
  FieldSummary s;
  double sumX = 0, sumY = 0;
  int moving = 0;
  for (int y = 0; y < phys.height; ++y) {
    for (int x = 0; x < phys.width; ++x) {
      const auto t = phys.At(x, y);
      const float speed = std::hypot(t[0], t[1]);
      if (speed > 0.05f) {
        sumX += t[0];
        sumY += t[1];
        ++moving;
      }
      s.maxAbsVel = std::max(s.maxAbsVel, speed);
      s.minDX = std::min(s.minDX, t[2]);
      s.maxDX = std::max(s.maxDX, t[2]);
      s.minDY = std::min(s.minDY, t[3]);
      s.maxDY = std::max(s.maxDY, t[3]);
      s.maxAbsD = std::max({s.maxAbsD, std::fabs(t[2]), std::fabs(t[3])});
    }
  }
  if (moving) {
    s.meanVelX = static_cast<float>(sumX / moving);
    s.meanVelY = static_cast<float>(sumY / moving);
  }
  const auto corner = phys.At(phys.width - 3, phys.height - 3);
  s.cornerVel = std::hypot(corner[0], corner[1]);
  return s;
}

class PhysicsField : public FieldsFixture {
 protected:
  void SetUp() override {
    FieldsFixture::SetUp();
    MakeFields(false, false, 135);
    input_ = std::make_unique<hostkit::InputTexture>(InputFrom(BlockAt(40, 19)));
  }
  FieldSummary Frame(int x, int y, float inertia = 1.f, double step = 1.0 / 60.0) {
    Upload(*input_, BlockAt(x, y));
    StabInputs stab = StabInputsFor(*input_);
    FieldsInputs fields;
    fields.inertia = inertia;
    RunFrame(stab, fields, step);
    return Summarise(ReadTexture(fields_->PhysFieldTexture()));
  }
  std::unique_ptr<hostkit::InputTexture> input_;
};

TEST_F(PhysicsField, AStillSceneHasNoVelocityAndNoDisplacement) {
  for (int frame = 0; frame < 6; ++frame) {
    const FieldSummary s = Frame(40, 19);
    EXPECT_EQ(s.maxAbsVel, 0.f) << "frame " << frame;
    EXPECT_EQ(s.maxAbsD, 0.f) << "frame " << frame;
  }
  const Readback spring = ReadTexture(fields_->SpringFieldTexture());
  const Readback mask = ReadTexture(fields_->MaskFieldTexture());
  const auto centre = spring.AtUV(48.f / kWidth, 27.f / kHeight);
  EXPECT_EQ(centre[0], 0.f) << "spring velocity";
  EXPECT_EQ(centre[2], mask.AtUV(48.f / kWidth, 27.f / kHeight)[1]) << "records the soft mask";
  EXPECT_EQ(centre[3], mask.AtUV(48.f / kWidth, 27.f / kHeight)[3]) << "records the luma";
}

struct MoveCase {
  const char* name;
  int dx, dy;  // input pixels per frame
  float inertia;
};

// Three frames of motion after the warm-up: the velocity points the way the
// block moves, the displacement swings the other way and stays within 0.08.
TEST_F(PhysicsField, AMovingBlockGivesVelocityAlongAndDisplacementAgainstTheMotion) {
  const MoveCase cases[] = {
      {"right", 1, 0, 1.f},
      {"left", -1, 0, 1.f},
      {"up", 0, 1, 1.f},
      {"down", 0, -1, 1.f},
      {"right, Inertia 2", 1, 0, 2.f},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFields(false, false, 135);
    Frame(40, 19, c.inertia);
    const FieldSummary warm = Frame(40, 19, c.inertia);
    EXPECT_EQ(warm.maxAbsVel, 0.f) << "warm-up";
    FieldSummary s;
    for (int i = 1; i <= 3; ++i) s = Frame(40 + c.dx * i, 19 + c.dy * i, c.inertia);

    const float along = c.dx != 0 ? s.meanVelX * c.dx : s.meanVelY * c.dy;
    const float across = c.dx != 0 ? s.meanVelY : s.meanVelX;
    EXPECT_GT(along, 0.1f) << "velocity along the motion";
    EXPECT_LT(std::fabs(across), 0.25f * along) << "little velocity across it";
    EXPECT_EQ(s.cornerVel, 0.f) << "empty space far away stays at rest";
    // Against the motion: the extreme on the side opposite to it.
    const float swing = c.dx > 0 ? -s.minDX : c.dx < 0 ? s.maxDX : c.dy > 0 ? -s.minDY : s.maxDY;
    EXPECT_GT(swing, 0.002f) << "displacement against the motion";
    EXPECT_LE(s.maxAbsD, kMaxDisplacement);
  }
}

// The drive of the spring is 3 x Inertia x acceleration: at the first frame of
// motion, from rest, the displacement scales with Inertia, and 0 removes it.
TEST_F(PhysicsField, InertiaScalesTheDrive) {
  float firstSwing[3] = {};
  const float inertias[3] = {0.f, 1.f, 2.f};
  for (int k = 0; k < 3; ++k) {
    MakeFields(false, false, 135);
    Frame(40, 19, inertias[k]);
    Frame(40, 19, inertias[k]);
    Frame(42, 19, inertias[k]);
    firstSwing[k] = Frame(44, 19, inertias[k]).minDX;
  }
  EXPECT_EQ(firstSwing[0], 0.f) << "Inertia 0";
  EXPECT_LT(firstSwing[1], -1e-4f);
  EXPECT_NEAR(firstSwing[2] / firstSwing[1], 2.f, 0.02f) << "Inertia 2 doubles the swing";
}

// After the block stops, the displacement overshoots and settles back to 0.
TEST_F(PhysicsField, TheDisplacementReturnsToRestAfterTheMotionStops) {
  Frame(30, 19);
  Frame(30, 19);
  float minDX = 0.f, maxDX = 0.f;
  for (int i = 1; i <= 8; ++i) {
    const FieldSummary s = Frame(30 + 2 * i, 19);
    minDX = std::min(minDX, s.minDX);
    EXPECT_LE(s.maxAbsD, kMaxDisplacement);
  }
  FieldSummary s;
  for (int i = 0; i < 45; ++i) {
    s = Frame(46, 19, 1.f, 1.0 / 15.0);
    maxDX = std::max(maxDX, s.maxDX);
    EXPECT_LE(s.maxAbsD, kMaxDisplacement);
  }
  EXPECT_LT(minDX, -0.005f) << "swings against the motion";
  EXPECT_GT(maxDX, 0.001f) << "overshoots";
  EXPECT_LT(s.maxAbsD, 2e-3f) << "settles";
  EXPECT_LT(s.maxAbsVel, 0.05f) << "the body comes to rest";
}

}  // namespace
}  // namespace orvo::fields::test
