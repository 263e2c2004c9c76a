// GL set-up and tear-down of the streak effect with a context current: a set-up
// that fails in the framework's initialisation hook, and a full set-up torn
// down again, leave exactly the GL objects that were there before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/streak/KALO_Streak.h"
#include "gl/GL.h"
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

// What a host had bound when it called set-up: a texture on each of units
// 0-3, its own vertex array and array buffer, another unit active and its own
// program current. Set-up makes textures, buffers and a vertex array and draws
// the programs once; the host must find its bindings as it left them, for a
// first instance and for a second one in the same context.
struct HostBindings {
  GLuint textures[4] = {};
  GLuint vertexArray = 0, buffer = 0;

  HostBindings() {
    glGenTextures(4, textures);
    for (int unit = 0; unit < 4; ++unit) {
      glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
      glBindTexture(GL_TEXTURE_2D, textures[unit]);
    }
    glActiveTexture(GL_TEXTURE2);
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
  }
  ~HostBindings() {
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteBuffers(1, &buffer);
    glDeleteTextures(4, textures);
    glActiveTexture(GL_TEXTURE0);
  }

  std::vector<std::string> Changed() const {
    std::vector<std::string> changed;
    const auto expect = [&](GLenum name, GLint value, const std::string& what) {
      GLint now = 0;
      glGetIntegerv(name, &now);
      if (now != value) changed.push_back(what + " " + std::to_string(now));
    };
    expect(GL_ACTIVE_TEXTURE, GL_TEXTURE2, "active unit");
    for (int unit = 0; unit < 4; ++unit) {
      glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
      expect(GL_TEXTURE_BINDING_2D, static_cast<GLint>(textures[unit]),
             "texture on unit " + std::to_string(unit));
    }
    glActiveTexture(GL_TEXTURE2);
    expect(GL_VERTEX_ARRAY_BINDING, static_cast<GLint>(vertexArray), "vertex array");
    expect(GL_ARRAY_BUFFER_BINDING, static_cast<GLint>(buffer), "array buffer");
    return changed;
  }
};

TEST_F(StreakGLSetUp, GivesTheHostsBindingsBack) {
  const FFGLViewportStruct viewport{0, 0, 64, 36};
  KALO_Streak first, second;
  {
    HostBindings host;
    ASSERT_EQ(first.InitGL(&viewport), FF_SUCCESS);
    EXPECT_EQ(host.Changed(), std::vector<std::string>{}) << "first instance";
  }
  {
    HostBindings host;
    ASSERT_EQ(second.InitGL(&viewport), FF_SUCCESS);
    EXPECT_EQ(host.Changed(), std::vector<std::string>{}) << "second instance";
  }
  second.DeInitGL();
  first.DeInitGL();
}

}  // namespace
}  // namespace orvo::test
