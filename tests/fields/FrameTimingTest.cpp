// Frame step from the host clock and the per-frame factors derived from it.
#include <gtest/gtest.h>

#include "FieldsTestSupport.h"
#include "fields/FrameTiming.h"

namespace orvo::fields::test {
namespace {

// Checks the frame step first as a plain function of two clock readings, then the smoothing and
// decay factors computed from a step, and last the same step as AnalysisFields measures it over a
// run of frames. The tables need no GL; the final test does, because the previous time lives in
// the field object and is forgotten with its field set.
struct StepCase {
  const char* name;
  double last;
  double now;
  float expected;
};

TEST(FrameStep, FollowsTheHostClockWithinLimits) {
  // Steps are held between 1/240 s and 1/15 s, while a step of zero or less falls back to 1/60 s.
  // Only a negative previous time means none, hence the case that starts at 0.
  const StepCase cases[] = {
      {"no previous time", -1.0, 5.0, 1.f / 60.f},
      {"30 fps", 5.0, 5.0 + 1.0 / 30.0, 1.f / 30.f},
      {"60 fps", 5.0, 5.0 + 1.0 / 60.0, 1.f / 60.f},
      {"stall of 0.5 s", 5.0, 5.5, 1.f / 15.f},
      {"clock jumps back", 5.0, 4.0, 1.f / 60.f},
      {"clock stands still", 5.0, 5.0, 1.f / 60.f},
      {"tiny step", 5.0, 5.0005, 1.f / 240.f},
      {"previous time zero is valid", 0.0, 0.05, 0.05f},
  };
  for (const StepCase& c : cases) {
    EXPECT_FLOAT_EQ(NextFrameStep(c.last, c.now), c.expected) << c.name;
  }
}

// The function under test is called while the table is being filled, so one loop can check three
// different functions.
struct FactorCase {
  const char* name;
  float actual;
  float expected;
  float tolerance;
};

TEST(FrameStep, FactorsKeepTheirMeaningPerSixtiethOfASecond) {
  // The kept share is raised to the number of sixtieths in the step. Edge_Smooth 0.8 keeps 0.72 at
  // 60 fps, so amin is 0.28; at 30 fps it keeps 0.72 * 0.72 = 0.5184, so amin is 0.4816. The off
  // cases have zero tolerance, since anything but exactly 1 would still mix in the old value.
  const FactorCase cases[] = {
      {"mask amin, Edge_Smooth 0.8 at 60 fps", MaskSmoothingAmin(0.8f, 1.f / 60.f), 0.28f, 1e-6f},
      {"mask amin, Edge_Smooth 0.8 at 30 fps", MaskSmoothingAmin(0.8f, 1.f / 30.f),
       1.f - 0.72f * 0.72f, 1e-6f},
      {"mask amin, Edge_Smooth 0.001 is off", MaskSmoothingAmin(0.001f, 1.f / 60.f), 1.f, 0.f},
      {"mask amin, Edge_Smooth 0 is off", MaskSmoothingAmin(0.f, 1.f / 60.f), 1.f, 0.f},
      {"stabiliser amin, Edge_Smooth 0.001 still smooths", StabiliserAmin(0.001f, 1.f / 60.f),
       1.f - 0.0009f, 1e-6f},
      {"stabiliser amin, Edge_Smooth 0 passes through", StabiliserAmin(0.f, 1.f / 60.f), 1.f, 0.f},
      {"decay 0.92 at 60 fps", MotionDecayPerFrame(0.92f, 1.f / 60.f), 0.92f, 1e-6f},
      {"decay 0.92 at 30 fps", MotionDecayPerFrame(0.92f, 1.f / 30.f), 0.8464f, 1e-6f},
      {"decay 1 is limited to 0.999", MotionDecayPerFrame(1.f, 1.f / 60.f), 0.999f, 1e-6f},
      {"negative decay is 0", MotionDecayPerFrame(-0.5f, 1.f / 60.f), 0.f, 0.f},
  };
  for (const FactorCase& c : cases) {
    EXPECT_NEAR(c.actual, c.expected, c.tolerance) << c.name;
  }
}

using FrameStepGL = FieldsFixture;

// The physics group measures the step once per frame; a new field set forgets
// the previous time.
TEST_F(FrameStepGL, RunFieldsMeasuresTheStepFromHostTime) {
  MakeFields(false, false, 16);
  Picture picture(16, 16, Grey(128));
  hostkit::InputTexture input = InputFrom(picture);
  StabInputs stab = StabInputsFor(input);
  EXPECT_FLOAT_EQ(fields_->FrameDt(), 1.f / 60.f) << "before the first frame";

  struct Step {
    const char* name;
    double advance;
    float expected;
  };
  // The advances add up on one clock. The tiny step gives 1/240 s only if the backwards time was
  // stored: measured from the time before the jump it would still be negative and give 1/60 s.
  const Step steps[] = {
      {"first frame", 0.5, 1.f / 60.f},    {"30 fps", 1.0 / 30.0, 1.f / 30.f},
      {"stall of 0.5 s", 0.5, 1.f / 15.f}, {"jump back", -2.0, 1.f / 60.f},
      {"tiny step", 0.001, 1.f / 240.f},
  };
  for (const Step& s : steps) {
    RunFrame(stab, FieldsInputs{}, s.advance);
    EXPECT_FLOAT_EQ(fields_->FrameDt(), s.expected) << s.name;
  }
  ASSERT_TRUE(fields_->EnsureFieldTargets(480, 20));
  EXPECT_EQ(fields_->LastFrameTime(), -1.0);
  // The clock moves by 1/30 s, yet 1/60 s is expected, because the re-made set has no previous
  // time to measure from.
  RunFrame(stab, FieldsInputs{}, 1.0 / 30.0);
  EXPECT_FLOAT_EQ(fields_->FrameDt(), 1.f / 60.f) << "first frame after a new field set";
}

}  // namespace
}  // namespace orvo::fields::test
