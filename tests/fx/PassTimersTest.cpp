// Pass timing: the report line after 30 frames, nothing while off, and no GL
// error when the host is timing the whole call with its own query.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "GLContext.h"
#include "fx/diagnostics/PassTimers.h"
#include "gl/GL.h"
#include "gl/RenderTarget.h"
#include "support/GLNames.h"
#include "support/GLTestContext.h"
#include "support/PluginFixture.h"

namespace orvo::test {
namespace {

// Draws go to a small target of their own.
class PassTimersTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    ASSERT_TRUE(target_.Create(8, 8, GL_RGBA8));
    glBindFramebuffer(GL_FRAMEBUFFER, target_.Framebuffer());
  }
  void TearDown() override {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    target_.Release();
    GLTest::TearDown();
  }
  gl::RenderTarget target_;
};

std::string Contents(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[512];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return text;
}

// One frame's eight groups, each with a little GL work, then the report.
void Frame(fx::PassTimers& timers) {
  for (int group = 0; group < fx::kGroupCount; ++group) {
    timers.Begin(group);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  timers.Report();
}

TEST_F(PassTimersTest, ReportLineEveryThirtyFrames) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  fx::PassTimers timers(true, out);
  for (int k = 0; k < 29; ++k) Frame(timers);
  EXPECT_EQ(Contents(out), "");
  Frame(timers);
  const std::string number = "[0-9]+\\.[0-9]{3}";
  const std::regex line("passes ms: stab " + number + " fields " + number + " hist " + number +
                        " pre " + number + " state " + number + " main " + number + " blit " +
                        number + " debris " + number + "\n");
  const std::string first = Contents(out);
  EXPECT_TRUE(std::regex_match(first, line)) << first;
  for (int k = 0; k < 30; ++k) Frame(timers);
  EXPECT_EQ(timers.FrameCount(), 60);
  const std::string both = Contents(out);
  EXPECT_TRUE(std::regex_match(both.substr(first.size()), line)) << both;
  std::fclose(out);
}

TEST_F(PassTimersTest, OffPrintsNothing) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  fx::PassTimers timers(false, out);
  for (int k = 0; k < 30; ++k) Frame(timers);
  EXPECT_EQ(timers.FrameCount(), 0);
  EXPECT_EQ(Contents(out), "");
  std::fclose(out);
}

TEST_F(PassTimersTest, HostTimingTheCallLeavesNoGLError) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  fx::PassTimers timers(true, out);
  GLuint hostQuery = 0;
  glGenQueries(1, &hostQuery);
  glBeginQuery(GL_TIME_ELAPSED, hostQuery);
  Frame(timers);
  glEndQuery(GL_TIME_ELAPSED);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  GLuint64 ns = 0;
  glGetQueryObjectui64v(hostQuery, GL_QUERY_RESULT, &ns);
  glDeleteQueries(1, &hostQuery);
  std::fclose(out);
}

// An instance of the built plugin in the current context renders a few
// frames and is destroyed; the first GL error of any frame, 0 for none.
unsigned FramesOfOneInstance() {
  std::string error;
  auto instance = hostkit::Instance::Create(Plugin(), 32, 18, &error);
  if (!instance) return 1;
  hostkit::InputTexture input;
  hostkit::HostFramebuffer output;
  const Image card = TestCard(32, 18);
  if (!input.Upload(card.rgba.data(), 32, 18) || !output.Create(32, 18)) return 1;
  unsigned firstError = 0;
  for (int frame = 0; frame < 3; ++frame) {
    const hostkit::FrameReport report = instance->ProcessFrame(input, output);
    if (!report.Succeeded()) return 1;
    if (!firstError) firstError = report.glError;
  }
  return firstError;
}

// With the pass timing on when the library is loaded: the queries of a
// context go with its last instance, so none stay behind and a new context
// (at the address of a destroyed one, as drivers often give) gets its own.
TEST(ProcessPassTimersDeathTest, QueriesGoWithTheLastInstanceOfTheirContext) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto child = [] {
    ::setenv("FX_PASS_TIMES", "1", 1);  // before the library is loaded in this process
    if (!EnsureGLContext()) std::exit(10);
    const GLNames before = GLNames::Live();
    if (FramesOfOneInstance() != 0) std::exit(11);
    if (!GLNames::Live().DifferencesFrom(before).empty()) std::exit(12);
    void* earlier = nullptr;
    for (int round = 0; round < 3; ++round) {
      std::string error;
      auto context = hostkit::GLContext::Create(&error);
      if (!context) std::exit(13);
      const bool sameAddress = context->Handle() == earlier;
      earlier = context->Handle();
      if (FramesOfOneInstance() != 0) std::exit(sameAddress ? 14 : 15);
    }
    std::exit(0);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

TEST(ProcessPassTimers, SwitchIsReadWhenTheLibraryIsLoaded) {
  const bool atStart = std::getenv("FX_PASS_TIMES") != nullptr;
  EXPECT_EQ(fx::ProcessPassTimers().On(), atStart);
  ::setenv("FX_PASS_TIMES", "1", 1);
  EXPECT_EQ(fx::ProcessPassTimers().On(), atStart) << "setting it later changes nothing";
  if (!atStart) ::unsetenv("FX_PASS_TIMES");
}

}  // namespace
}  // namespace orvo::test
