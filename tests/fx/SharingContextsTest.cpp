// Frames in a context that shares objects with the one the instance was set
// up in: framebuffers, vertex arrays and queries are not shared between
// contexts, so the plugin must make its own in each. Set-up in the test's
// context A, frames in a context B that shares with A, then back in A; every
// frame equals the frame of an instance that stays in A throughout.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GLContext.h"
#include "gl/GL.h"
#include "support/GLNames.h"
#include "support/PluginFixture.h"

namespace orvo::test {
namespace {

// A block with a soft-free opaque body moving right over transparency.
Image MovingBlock(int width, int height, int frame) {
  Image image = Image::Filled(width, height, 0, 0, 0, 0);
  const int x0 = 4 + 3 * frame;
  image.FillRect(x0, height / 4, x0 + width / 4, height * 3 / 4, 200, 120, 60, 255);
  return image;
}

struct Setting {
  const char* name;
  float value;
};

struct Case {
  const char* name;
  std::vector<Setting> settings;
};

TEST(SharingContexts, FramesInASharingContextDrawAsInTheSetUpContext) {
  ASSERT_TRUE(EnsureGLContext());
  hostkit::GLContext* a = TestGLContext();
  std::string error;
  std::unique_ptr<hostkit::GLContext> b = hostkit::GLContext::Create(&error, a);
  ASSERT_TRUE(b) << error;
  ASSERT_TRUE(a->MakeCurrent());
  const GLNames before = GLNames::Live();

  // Each case adds its settings to those before it.
  const Case cases[] = {
      {"direct path, motion reveal", {{"Motion_Mode", 1.0f}}},
      {"reduced path", {{"Render_Scale", 3.0f}}},
      {"debris path", {{"Scope", 1.0f}, {"Material", 1.0f}, {"Debris", 1.0f}}},
  };
  constexpr int kWidth = 48, kHeight = 27;
  // Context of each frame of a case: two in A, three in B, two back in A.
  const bool inB[] = {false, false, true, true, true, false, false};
  {
    PluginRig moving(kWidth, kHeight);  // set up in A
    PluginRig staying(kWidth, kHeight);
    ASSERT_TRUE(moving.Ok() && staying.Ok());
    // The host's framebuffer object of context B, made and deleted there.
    ASSERT_TRUE(b->MakeCurrent());
    hostkit::HostFramebuffer outputB;
    ASSERT_TRUE(outputB.Create(kWidth, kHeight));
    ASSERT_TRUE(a->MakeCurrent());
    int frame = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      for (const Setting& s : c.settings) {
        moving.Set(s.name, s.value);
        staying.Set(s.name, s.value);
      }
      for (const bool frameInB : inB) {
        SCOPED_TRACE("frame " + std::to_string(frame) + (frameInB ? " in B" : " in A"));
        const Image input = MovingBlock(kWidth, kHeight, frame % 8);
        const double time = 1.0 + frame / 30.0;
        ++frame;
        EXPECT_TRUE(staying.Render(input, time).Succeeded());
        const Image expected = staying.Output();

        moving.Input().Upload(input.rgba.data(), kWidth, kHeight);  // a texture: shared
        moving.Instance().SetTime(time);
        if (frameInB) {
          ASSERT_TRUE(b->MakeCurrent());
        }
        hostkit::HostFramebuffer& output = frameInB ? outputB : moving.Framebuffer();
        const hostkit::FrameReport report = moving.Instance().ProcessFrame(moving.Input(), output);
        EXPECT_TRUE(report.Succeeded());
        EXPECT_EQ(report.glError, 0u);
        const Image actual = ReadFramebuffer(output);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ASSERT_TRUE(a->MakeCurrent());
        EXPECT_EQ(MaxDifference(actual, expected), 0);
      }
    }
    ASSERT_TRUE(b->MakeCurrent());
    outputB.Release();
    ASSERT_TRUE(a->MakeCurrent());
  }
  // Both instances and their host objects are gone: A holds what it held.
  // Mesa keeps framebuffer objects in the state it shares between contexts,
  // so those made in B, which go with B, are seen from A as well.
  GLNames after = GLNames::Live();
  after.framebuffers = before.framebuffers;
  for (const std::string& line : after.DifferencesFrom(before)) ADD_FAILURE() << line;
}

}  // namespace
}  // namespace orvo::test
