// Loading the GL entry points: the answer of GLEW under EGL, and a host that
// instantiates without a current GL context.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "FFValues.h"
#include "host/GLLoader.h"
#include "support/PluginFixture.h"

namespace orvo::test {
namespace {

// A raw 32 x 32 instantiation through plugMain, whatever context is current.
FFMixed Instantiate() {
  FFGLViewportStruct viewport{0, 0, 32, 32};
  return Plugin().Call(FF_INSTANTIATE_GL, hostkit::MixedFromPointer(&viewport), nullptr);
}

// Checks how the answer of GLEW is judged, how instantiation behaves with and without a current
// context, and how pending GL errors are drained. The first test is a plain table over a result
// code and a 4.1 flag and needs no GL. The death tests run their steps in a child process and
// report through its exit code, because a current context and loaded entry points would otherwise
// carry over from other tests. The last two tests work on a real context.
TEST(GLLoading, GlewAnswerCountsOnlyWithOpenGL41) {
  struct Case {
    const char* name;
    unsigned result;
    bool has41;
    bool usable;
  } const cases[] = {
      {"ok with 4.1", GLEW_OK, true, true},
      {"no GLX display under EGL, 4.1 loaded", GLEW_ERROR_NO_GLX_DISPLAY, true, true},
      {"no GLX display, below 4.1", GLEW_ERROR_NO_GLX_DISPLAY, false, false},
      {"ok but below 4.1", GLEW_OK, false, false},
      {"no GL version (no context)", GLEW_ERROR_NO_GL_VERSION, false, false},
      {"no GL version with a stale 4.1 flag", GLEW_ERROR_NO_GL_VERSION, true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(host::GlewResultUsable(c.result, c.has41), c.usable) << c.name;
}

TEST(GLLoadingDeathTest, InstantiationWithoutContextFailsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process never made a context current.
  EXPECT_EXIT(std::exit(Instantiate().UIntValue == FF_FAIL ? 0 : 1), ::testing::ExitedWithCode(0),
              "");
}

TEST(GLLoadingDeathTest, AFailedLoadIsNotRememberedByTheNextInstantiation) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // One process: a host that probes before its context exists, then
  // instantiates again with its 4.1 core context current.
  auto probeThenInstantiate = [] {
    if (Instantiate().UIntValue != FF_FAIL) std::exit(2);
    if (!EnsureGLContext()) std::exit(3);
    const FFMixed later = Instantiate();
    if (later.UIntValue == FF_FAIL) std::exit(1);
    Plugin().Call(FF_DEINSTANTIATE_GL, hostkit::MixedFromPointer(nullptr),
                  static_cast<FFInstanceID>(later.PointerValue));
    std::exit(0);
  };
  EXPECT_EXIT(probeThenInstantiate(), ::testing::ExitedWithCode(0), "");
}

TEST(GLLoading, ErrorDrainingStopsAtItsBound) {
  ASSERT_TRUE(EnsureGLContext());
  glEnable(0x7FFF);         // GL_INVALID_ENUM
  glViewport(0, 0, -1, 1);  // GL_INVALID_VALUE
  EXPECT_EQ(host::DrainGLErrors(0), 0);
  EXPECT_NE(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "a bound of 0 reads nothing";
  // The glGetError above took one flag, so the bad enum is raised again.
  glEnable(0x7FFF);
  const int read = host::DrainGLErrors(16);
  // GL may hold one error flag or several, so one or two errors can be pending here, both well
  // under the bound of 16.
  EXPECT_GE(read, 1);
  EXPECT_LE(read, 2);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GLLoading, InstantiationSucceedsOnA41CoreContext) {
  PluginRig rig(32, 18);
  EXPECT_TRUE(rig.Ok());
}

}  // namespace
}  // namespace orvo::test
