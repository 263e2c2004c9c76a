// GL set-up and tear-down of the streak effect with a context current: a set-up
// that fails in the framework's initialisation hook, and a full set-up torn
// down again, leave exactly the GL objects that were there before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/streak/KALO_Streak.h"
#include "support/GLNames.h"
#include "support/GLTestContext.h"
#include "support/PluginFixture.h"

namespace orvo::test {
namespace {

// The framework's initialisation runs in full (the main program, the quad and
// the framework's programs exist; targets come with the first frame) and is
// then reported failed, so that the tear-down must release all of it.
class StreakFailingInit : public KALO_Streak {
 public:
  bool initialised = false;
  GLNames namesAfterInit;

 protected:
  FFResult Init() override {
    initialised = KALO_Streak::Init() == FF_SUCCESS;
    namesAfterInit = GLNames::Live();
    return FF_FAIL;
  }
};

class StreakGLSetUp : public GLTest {};

TEST_F(StreakGLSetUp, FailedSetUpLeavesNoGLObject) {
  const GLNames before = GLNames::Live();
  StreakFailingInit effect;
  const FFGLViewportStruct viewport{0, 0, 64, 36};
  EXPECT_EQ(effect.InitGL(&viewport), FF_FAIL);
  ASSERT_TRUE(effect.initialised);
  EXPECT_GT(effect.namesAfterInit.programs.size(), before.programs.size() + 1);
  EXPECT_GT(effect.namesAfterInit.vertexArrays.size(), before.vertexArrays.size());
  EXPECT_EQ(GLNames::Live().DifferencesFrom(before), std::vector<std::string>{});
}

TEST_F(StreakGLSetUp, TearDownAfterFramesLeavesNoGLObject) {
  const GLNames before = GLNames::Live();
  {
    PluginRig rig(64, 36);
    ASSERT_TRUE(rig.Ok());
    for (int i = 0; i < 3; ++i) {
      rig.Set("Render_Scale", i == 2 ? 3.0f : 1.0f);  // the reduced path makes shared targets
      EXPECT_TRUE(rig.Render(TestCard(64, 36), i / 30.0).Succeeded());
    }
    // The host's own input texture and framebuffer go with the rig.
  }
  EXPECT_EQ(GLNames::Live().DifferencesFrom(before), std::vector<std::string>{});
}

}  // namespace
}  // namespace orvo::test
