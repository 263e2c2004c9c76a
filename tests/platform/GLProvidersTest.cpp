// Finding EGL and GLX at run time: which API the current context belongs to,
// entry points from it, and GLX left alone in a process that never loaded it.
#if !defined(_WIN32)
#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "GLContext.h"
#include "platform/GLProviders.h"
#include "platform/Platform.h"
#include "support/GLTestContext.h"

namespace orvo::test {
namespace {

using platform::ContextApi;

bool Mapped(const char* library) {
  std::ifstream maps("/proc/self/maps");
  const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  return text.find(library) != std::string::npos;
}

TEST(GLProviders, CurrentEglContextIsFoundAndAsked) {
  ASSERT_TRUE(EnsureGLContext());
  EXPECT_EQ(platform::CurrentContextApi(), ContextApi::Egl);
  EXPECT_EQ(platform::CurrentEglContext(), eglGetCurrentContext());
  EXPECT_EQ(platform::CurrentGLContext(), eglGetCurrentContext());
  EXPECT_EQ(platform::GetGLProcAddress("glGenFramebuffers"),
            eglGetProcAddress("glGenFramebuffers"));
  EXPECT_EQ(platform::GetGLProcAddress(nullptr), nullptr);
}

TEST(GLProviders, WithoutContextNothingIsFound) {
  ASSERT_TRUE(EnsureGLContext());
  hostkit::GLContext::ReleaseCurrent();
  EXPECT_EQ(platform::CurrentContextApi(), ContextApi::None);
  EXPECT_EQ(platform::CurrentGLContext(), nullptr);
  EXPECT_EQ(platform::GetGLProcAddress("glGetString"), nullptr);
  ASSERT_TRUE(EnsureGLContext());
}

// This test program never loads GLX: its names are not asked of EGL (whose
// lookup would hand out GL stubs for them), GLX is not loaded to answer, and
// "no current GLX display" is the answer GLEW gets.
TEST(GLProviders, GlxNamesWithoutGlxInTheProcess) {
  ASSERT_TRUE(EnsureGLContext());
  ASSERT_FALSE(Mapped("libGLX.so")) << "this check needs a process without GLX";
  for (const char* name : {"glXQueryVersion", "glXGetClientString", "glXCreateContextAttribsARB"})
    EXPECT_EQ(platform::GetGLProcAddress(name), nullptr) << name;
  using GetDisplay = void* (*)();
  const auto getDisplay =
      reinterpret_cast<GetDisplay>(platform::GetGLProcAddress("glXGetCurrentDisplay"));
  ASSERT_NE(getDisplay, nullptr);
  EXPECT_EQ(getDisplay(), nullptr);
  EXPECT_EQ(orvoGlewGlxQueryVersion(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(orvoGlewGlxGetClientString(nullptr, 1), nullptr);
  EXPECT_EQ(platform::CurrentGlxContext(), nullptr);
  EXPECT_FALSE(Mapped("libGLX.so"));
}

}  // namespace
}  // namespace orvo::test
#endif
