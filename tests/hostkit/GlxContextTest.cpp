// The plugin in a host whose context is GLX: under Xvfb, a GLX 4.1 core
// context renders the same frames as the EGL context of the other tests.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define ORVO_LEAK_CHECKED 1
#endif

#include "GlxContext.h"
#include "Hostkit.h"
#include "support/PluginFixture.h"

namespace {

using orvo::test::Image;

constexpr int kWidth = 48;
constexpr int kHeight = 27;
// The child's output file; set only in the child that runs under Xvfb.
constexpr const char* kFrameOutVariable = "ORVO_GLX_FRAME_OUT";
const char* kXvfb = "xvfb-run -a -s '-screen 0 640x480x24'";

// Three frames of the moving test card with every parameter at its default,
// on whatever context is current; the last frame's output, or empty on failure.
Image RenderFrames() {
  std::string error;
  auto instance = hostkit::Instance::Create(orvo::test::Plugin(), kWidth, kHeight, &error);
  EXPECT_TRUE(instance) << error;
  if (!instance) return {};
  hostkit::InputTexture input;
  hostkit::HostFramebuffer output;
  EXPECT_TRUE(output.Create(kWidth, kHeight));
  for (int frame = 0; frame < 3; ++frame) {
    Image card = orvo::test::TestCard(kWidth, kHeight);
    card.FillRect(8 + 6 * frame, 14, 16 + 6 * frame, 22, 20, 200, 90, 255);
    EXPECT_TRUE(input.Upload(card.rgba.data(), kWidth, kHeight));
    EXPECT_TRUE(instance->SetTime(frame / 30.0));
    const hostkit::FrameReport report = instance->ProcessFrame(input, output);
    EXPECT_TRUE(report.Succeeded() && report.glError == 0) << report.Describe();
  }
  return orvo::test::ReadFramebuffer(output);
}

std::string ThisProgram() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

std::string RunCaptured(const std::string& command, int* exitCode) {
  std::string text;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  *exitCode = pclose(pipe);
  return text;
}

TEST(GlxContext, FrameMatchesTheEglRender) {
  if (std::getenv(kFrameOutVariable)) GTEST_SKIP() << "the child renders, it does not compare";
  if (std::system((std::string(kXvfb) + " true >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "no X server could be started (xvfb-run with Xvfb is needed)";
  const std::string framePath = std::string(ORVO_BINARY_DIR) + "/glx-frame.rgba";
  std::remove(framePath.c_str());
  int exitCode = -1;
  const std::string output =
      RunCaptured(std::string(kFrameOutVariable) + "='" + framePath + "' " + kXvfb + " '" +
                      ThisProgram() + "' --gtest_filter=GlxContext.ChildRendersUnderGlx",
                  &exitCode);
  ASSERT_EQ(exitCode, 0) << output;
  ASSERT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;

  std::ifstream in(framePath, std::ios::binary);
  Image glx{kWidth, kHeight, std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {})};
  ASSERT_EQ(glx.rgba.size(), static_cast<std::size_t>(kWidth) * kHeight * 4);

  ASSERT_TRUE(orvo::test::EnsureGLContext());
  const Image egl = RenderFrames();
  ASSERT_EQ(egl.rgba.size(), glx.rgba.size());
  EXPECT_GT(orvo::test::MaxDifference(egl, orvo::test::TestCard(kWidth, kHeight)), 8)
      << "the effect shows";
  EXPECT_LE(orvo::test::MaxDifference(glx, egl), 1);
}

// Runs only as the child of FrameMatchesTheEglRender, on the X display.
TEST(GlxContext, ChildRendersUnderGlx) {
  const char* framePath = std::getenv(kFrameOutVariable);
  if (!framePath) GTEST_SKIP() << "runs as the child of GlxContext.FrameMatchesTheEglRender";
  std::string error;
  auto context = hostkit::GlxContext::Create(&error);
  ASSERT_TRUE(context) << error;
  ASSERT_EQ(hostkit::GlxContext::Current(), context->Handle());
  GLint major = 0, minor = 0, profile = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
  EXPECT_EQ(major * 10 + minor, 41);
  EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);

  const Image frame = RenderFrames();
  ASSERT_FALSE(frame.rgba.empty());
  std::ofstream out(framePath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(frame.rgba.data()),
            static_cast<std::streamsize>(frame.rgba.size()));
  ASSERT_TRUE(out.good());
#ifdef ORVO_LEAK_CHECKED
  // Mesa's GLX driver keeps a small heap in its own data until it is unloaded
  // with the context, after which nothing points to it: leaks are looked for
  // while it is still loaded, after everything the frames made is gone.
  __lsan_do_leak_check();
#endif
}

}  // namespace
