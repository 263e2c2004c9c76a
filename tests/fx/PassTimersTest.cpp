// Pass timing: the report line after 30 frames, nothing while off, and no GL
// error when the host is timing the whole call with its own query.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "fx/PassTimers.h"
#include "gl/GL.h"
#include "gl/RenderTarget.h"
#include "support/GLTestContext.h"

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

TEST(ProcessPassTimers, SwitchIsReadWhenTheLibraryIsLoaded) {
  const bool atStart = std::getenv("FX_PASS_TIMES") != nullptr;
  EXPECT_EQ(fx::ProcessPassTimers().On(), atStart);
  ::setenv("FX_PASS_TIMES", "1", 1);
  EXPECT_EQ(fx::ProcessPassTimers().On(), atStart) << "setting it later changes nothing";
  if (!atStart) ::unsetenv("FX_PASS_TIMES");
}

}  // namespace
}  // namespace orvo::test
