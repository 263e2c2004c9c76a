// What the main program receives each frame: the standard uniforms of the
// clock, viewport and beat, and the parameter uniforms, read back from the
// program of the tiny probe effect.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gl/GL.h"
#include "HostTextures.h"
#include "support/GLTestContext.h"
#include "support/ProbeEffect.h"

namespace orvo::test {
namespace {

// Gives each test an initialised effect and a 24 by 16 target, renders through ProcessFrame, then
// asks GL for the values the effect left in its linked program. A program object keeps its uniform
// values after the draw, so the readers need no program bound, only a current context and a frame
// already processed. They look names up through Location, which fails the test for a uniform that
// is not active.
class StandardUniforms : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    const FFGLViewportStruct viewport{0, 0, 24, 16};
    ASSERT_EQ(probe_.InitGL(&viewport), FF_SUCCESS);
    ASSERT_TRUE(output_.Create(24, 16));
  }
  void TearDown() override {
    probe_.DeInitGL();
    GLTest::TearDown();
  }
  // An ASSERT returns only from this helper, so the tests wrap the call in ASSERT_NO_FATAL_FAILURE
  // to stop as well.
  void ProcessFrame() {
    glBindFramebuffer(GL_FRAMEBUFFER, output_.Framebuffer());
    glViewport(0, 0, output_.Width(), output_.Height());
    ProcessOpenGLStruct frame{0, nullptr, output_.Framebuffer()};
    ASSERT_EQ(probe_.ProcessOpenGL(&frame), FF_SUCCESS);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  GLint Location(const char* name) {
    const GLint location = glGetUniformLocation(probe_.MainProgram(), name);
    EXPECT_GE(location, 0) << name << " is not active in the main program";
    return location;
  }
  float Float(const char* name) {
    // GL writes nothing for location -1, so after a failed lookup this -1 is returned and not an
    // indeterminate value.
    GLfloat value = -1.0f;
    glGetUniformfv(probe_.MainProgram(), Location(name), &value);
    return value;
  }
  int Int(const char* name) {
    GLint value = -1;
    glGetUniformiv(probe_.MainProgram(), Location(name), &value);
    return value;
  }
  void ExpectResolution(float width, float height) {
    GLfloat value[2] = {-1.0f, -1.0f};
    glGetUniformfv(probe_.MainProgram(), Location("resolution"), value);
    EXPECT_EQ(value[0], width);
    EXPECT_EQ(value[1], height);
  }

  ProbeEffect probe_;
  hostkit::HostFramebuffer output_;
};

TEST_F(StandardUniforms, FirstFramesWithoutBeatInformation) {
  ASSERT_NO_FATAL_FAILURE(ProcessFrame());
  EXPECT_EQ(Int("frame"), 1);
  const float first = Float("time");
  EXPECT_GE(first, 0.0f);
  EXPECT_LT(first, 60.0f);
  EXPECT_EQ(Float("deltaTime"), first) << "the first frame's step is its whole time";
  ExpectResolution(24.0f, 16.0f);
  EXPECT_EQ(Float("bpm"), 120.0f);
  EXPECT_EQ(Float("phase"), 0.0f);

  ASSERT_NO_FATAL_FAILURE(ProcessFrame());
  EXPECT_EQ(Int("frame"), 2);
  const float second = Float("time");
  EXPECT_GE(second, first);
  // Compared exactly: the step must be the difference of the two uploaded floats, while one taken
  // in double and rounded afterwards could differ in the last bits.
  EXPECT_EQ(Float("deltaTime"), second - first);
}

TEST_F(StandardUniforms, BeatAndViewportFollowTheHost) {
  probe_.SetBeatInfo(128.0f, 0.25f);
  // ProcessFrame still sets the GL viewport to the 24 by 16 target, so a resolution of 40 by 20
  // has to come from Resize.
  const FFGLViewportStruct resized{0, 0, 40, 20};
  probe_.Resize(&resized);
  ASSERT_NO_FATAL_FAILURE(ProcessFrame());
  EXPECT_EQ(Float("bpm"), 128.0f);
  EXPECT_EQ(Float("phase"), 0.25f);
  ExpectResolution(40.0f, 20.0f);
}

TEST_F(StandardUniforms, NonFiniteParameterValuesReachTheShaderAsTheDefault) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float set;
    float uploaded;
  } const cases[] = {
      {"in range", 0.75f, 0.75f},
      {"finite above the range is kept", 2.0f, 2.0f},
      {"finite below the range is kept", -3.0f, -3.0f},
      {"+inf", kInf, ProbeEffect::kGainDefault},
      {"-inf", -kInf, ProbeEffect::kGainDefault},
      {"NaN", std::numeric_limits<float>::quiet_NaN(), ProbeEffect::kGainDefault},
  };
  // One effect goes through the cases in turn, so +inf, coming after -3, must upload the default
  // and not leave the last finite value in place.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(probe_.SetFloatParameter(0, c.set), FF_SUCCESS);
    ASSERT_NO_FATAL_FAILURE(ProcessFrame());
    EXPECT_EQ(Float("Gain"), c.uploaded);
    // The stored value is what the host sent.
    const float stored = probe_.GetFloatParameter(0);
    // NaN compares unequal even to itself, so EXPECT_EQ could not pass for it.
    if (std::isnan(c.set))
      EXPECT_TRUE(std::isnan(stored));
    else
      EXPECT_EQ(stored, c.set);
  }
}

}  // namespace
}  // namespace orvo::test
