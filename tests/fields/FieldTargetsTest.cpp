// The field set and the life of the analysis fields: which targets exist,
// when they are re-made, warm-ups, and a clean start after the GL clean-up.
#include <gtest/gtest.h>

#include <algorithm>

#include "FieldsTestSupport.h"
#include "gl/GL.h"

namespace orvo::fields::test {
namespace {

using FieldTargets = FieldsFixture;

// Builds a real AnalysisFields through the fixture and watches its field textures come, stay and
// go. MakeFields creates a set from two switches and a height, RunFrame then moves the warm-up
// counters and the frame clock on, and ReadTexture shows the size and content GL really holds. The
// tests lean on that order: counters and clock are read once before and once after a set is
// re-made or released, so a value that survives, or is lost, by mistake shows up.
struct SwitchCase {
  const char* name;
  bool motionEnabled;
  bool genericInertia;
};

TEST_F(FieldTargets, TheSetFollowsTheSwitches) {
  const SwitchCase cases[] = {
      {"plain", false, false},
      {"motion", true, false},
      {"generic inertia", false, true},
      {"both", true, true},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new object, so no target made for an earlier combination can satisfy the
    // checks of a later one.
    MakeFields(c.motionEnabled, c.genericInertia, 40);
    EXPECT_EQ(fields_->FieldWidth(), 480);
    EXPECT_EQ(fields_->FieldHeight(), 40);
    EXPECT_EQ(fields_->MotionFieldTexture() != 0, c.motionEnabled);
    EXPECT_EQ(fields_->InertiaFieldTexture() != 0, c.genericInertia);
    EXPECT_NE(fields_->MaskFieldTexture(), 0u);
    EXPECT_NE(fields_->PhysFieldTexture(), 0u);
    // Only MakeFields has run here, not RunFrame, so the stabiliser has had no chance to create
    // this texture.
    EXPECT_EQ(fields_->RevealFieldTexture(), 0u) << "made lazily by the stabiliser";
    for (unsigned texture : {fields_->MaskFieldTexture(), fields_->PhysFieldTexture()}) {
      const Readback r = ReadTexture(texture);
      EXPECT_EQ(r.width, 480);
      EXPECT_EQ(r.height, 40);
    }
    // Without the switch the texture name is 0 and there is nothing to read back; max_element also
    // needs at least one texel before its result may be dereferenced.
    if (c.motionEnabled) {
      const Readback motion = ReadTexture(fields_->MotionFieldTexture());
      EXPECT_EQ(*std::max_element(motion.texels.begin(), motion.texels.end()), 0.f) << "cleared";
    }
    const Readback phys = ReadTexture(fields_->PhysFieldTexture());
    EXPECT_EQ(*std::max_element(phys.texels.begin(), phys.texels.end()), 0.f) << "cleared";
  }
}

TEST_F(FieldTargets, SameSizeKeepsTheSetAndANewHeightRemakesIt) {
  MakeFields(true, false, 30);
  Picture picture(32, 18, Grey(120));
  hostkit::InputTexture input = InputFrom(picture);
  StabInputs stab = StabInputsFor(input);
  // A new set starts its counters at 2, so three frames are enough to reach 0 and show that they
  // stay there.
  for (int i = 0; i < 3; ++i) RunFrame(stab, FieldsInputs{});
  EXPECT_EQ(fields_->MaskWarm(), 0);
  EXPECT_EQ(fields_->MotionWarm(), 0);
  EXPECT_EQ(fields_->PhysWarm(), 0);
  const unsigned mask = fields_->MaskFieldTexture();
  const double lastTime = fields_->LastFrameTime();

  ASSERT_TRUE(fields_->EnsureFieldTargets(480, 30));
  // The unchanged name proves that the texture was kept. After the height change below, the test
  // reads the real height instead, because GL may hand out a deleted name again.
  EXPECT_EQ(fields_->MaskFieldTexture(), mask);
  EXPECT_EQ(fields_->MaskWarm(), 0) << "same size keeps the warm-ups";
  EXPECT_EQ(fields_->LastFrameTime(), lastTime);

  ASSERT_TRUE(fields_->EnsureFieldTargets(480, 34));
  EXPECT_EQ(fields_->FieldHeight(), 34);
  EXPECT_EQ(ReadTexture(fields_->MaskFieldTexture()).height, 34);
  EXPECT_EQ(fields_->MaskWarm(), 2);
  EXPECT_EQ(fields_->MotionWarm(), 2);
  EXPECT_EQ(fields_->PhysWarm(), 2);
  // The clock goes back to -1, the value NextFrameStep takes as no previous time, so the next
  // frame is given 1/60 s.
  EXPECT_EQ(fields_->LastFrameTime(), -1.0);
}

TEST_F(FieldTargets, RestoresTheViewportItUsedForClearing) {
  // Four different values, none of them the 480 x 24 of the targets, so a viewport left at the
  // field size or restored in the wrong order is noticed.
  glViewport(3, 4, 50, 60);
  MakeFields(true, true, 24);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 3);
  EXPECT_EQ(viewport[1], 4);
  EXPECT_EQ(viewport[2], 50);
  EXPECT_EQ(viewport[3], 60);
}

TEST_F(FieldTargets, ReleaseThenInitStartsClean) {
  MakeFields(true, true, 30);
  Picture picture(32, 18, Grey(120));
  hostkit::InputTexture input = InputFrom(picture);
  StabInputs stab = StabInputsFor(input);
  stab.hardwareWidth = 32;
  stab.hardwareHeight = 18;
  stab.motionOn = true;
  // A step of 1/30 s differs from the 1/60 s a new object reports, so the FrameDt check after
  // Release can tell a kept value from a reset one.
  for (int i = 0; i < 3; ++i) RunFrame(stab, FieldsInputs{}, 1.0 / 30.0);
  ASSERT_TRUE(fields_->StabActive());
  ASSERT_NE(fields_->RevealFieldTexture(), 0u);

  fields_->Release();
  EXPECT_EQ(fields_->FieldWidth(), 0);
  EXPECT_EQ(fields_->FieldHeight(), 0);
  EXPECT_EQ(fields_->StabWidth(), 0);
  EXPECT_FALSE(fields_->StabActive());
  EXPECT_FALSE(fields_->HistActive());
  EXPECT_FALSE(fields_->HistoryProgramFailed());
  // A name kept after deletion could later refer to an unrelated texture, so each getter has to
  // return 0.
  for (unsigned texture : {fields_->MaskFieldTexture(), fields_->MotionFieldTexture(),
                           fields_->PhysFieldTexture(), fields_->RevealFieldTexture(),
                           fields_->InertiaFieldTexture(), fields_->StabilisedTexture()}) {
    EXPECT_EQ(texture, 0u) << "no stale names";
  }
  EXPECT_FLOAT_EQ(fields_->FrameDt(), 1.f / 30.f) << "the last measured step is kept";

  ASSERT_TRUE(fields_->Init());
  ASSERT_TRUE(fields_->EnsureFieldTargets(480, 30));
  EXPECT_EQ(fields_->LastFrameTime(), -1.0) << "a new field set restarts the clock";
  EXPECT_EQ(fields_->MaskWarm(), 2);
  EXPECT_EQ(fields_->MotionWarm(), 2);
  EXPECT_EQ(fields_->PhysWarm(), 2);
  // Just one frame: the warm-up values are expected at 1 straight after the restart, and further
  // frames would move them on.
  const unsigned frameInput = RunFrame(stab, FieldsInputs{});
  EXPECT_EQ(frameInput, fields_->StabilisedTexture());
  EXPECT_EQ(fields_->StabWarm(), 1) << "the stabiliser restarted its warm-up";
  EXPECT_EQ(fields_->HistWarm(), 1) << "the history restarted its warm-up";
  EXPECT_NE(fields_->RevealFieldTexture(), 0u) << "history program compiled again";
  for (unsigned texture :
       {fields_->MaskFieldTexture(), fields_->MotionFieldTexture(), fields_->PhysFieldTexture(),
        fields_->RevealFieldTexture(), fields_->InertiaFieldTexture(), frameInput}) {
    // glIsTexture is false for 0 and for deleted names, so this confirms living textures where a
    // non-zero check would not.
    EXPECT_TRUE(glIsTexture(texture)) << texture;
  }
}

}  // namespace
}  // namespace orvo::fields::test
