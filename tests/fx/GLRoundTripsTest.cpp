// The GL questions a frame asks (glGet*, glIsEnabled and the like): on
// threaded drivers each one waits for the driver's thread. A counting wrapper
// stands in front of the real entry points of this test program: the GL 1.1
// ones by name (the program's own definition is found before the GL
// library's), the later ones through GLEW's pointers. A frame asks each piece
// of the host's state once, whatever the number of passes.
#include <gtest/gtest.h>

#if defined(__linux__)

#include <dlfcn.h>

#include <map>
#include <string>

#include "gl/GL.h"
#include "support/DirectRig.h"

namespace {

bool counting = false;
std::map<std::string, int>& Questions() {
  static std::map<std::string, int> questions;
  return questions;
}
// One key per function, asked value and index: "glIsEnabled 0x0BE2".
void Count(const char* function, unsigned name, int index = -1) {
  if (!counting) return;
  char key[64];
  if (index < 0)
    std::snprintf(key, sizeof key, "%s 0x%04X", function, name);
  else
    std::snprintf(key, sizeof key, "%s 0x%04X[%d]", function, name, index);
  ++Questions()[key];
}

template <typename Fn>
Fn Next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {
void GLAPIENTRY glGetIntegerv(GLenum name, GLint* values) {
  static const auto next = Next<void(GLAPIENTRY*)(GLenum, GLint*)>("glGetIntegerv");
  Count("glGetIntegerv", name);
  next(name, values);
}
void GLAPIENTRY glGetBooleanv(GLenum name, GLboolean* values) {
  static const auto next = Next<void(GLAPIENTRY*)(GLenum, GLboolean*)>("glGetBooleanv");
  Count("glGetBooleanv", name);
  next(name, values);
}
void GLAPIENTRY glGetFloatv(GLenum name, GLfloat* values) {
  static const auto next = Next<void(GLAPIENTRY*)(GLenum, GLfloat*)>("glGetFloatv");
  Count("glGetFloatv", name);
  next(name, values);
}
GLboolean GLAPIENTRY glIsEnabled(GLenum capability) {
  static const auto next = Next<GLboolean(GLAPIENTRY*)(GLenum)>("glIsEnabled");
  Count("glIsEnabled", capability);
  return next(capability);
}
GLenum GLAPIENTRY glGetError() {
  static const auto next = Next<GLenum(GLAPIENTRY*)()>("glGetError");
  Count("glGetError", 0);
  return next();
}
}

namespace orvo::test {
namespace {

// The later entry points, through GLEW's pointers, for the length of a scope.
PFNGLGETBOOLEANI_VPROC realGetBooleani = nullptr;
PFNGLGETINTEGERI_VPROC realGetIntegeri = nullptr;
PFNGLGETQUERYIVPROC realGetQueryiv = nullptr;
PFNGLGETQUERYOBJECTIVPROC realGetQueryObjectiv = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSPROC realCheckFramebuffer = nullptr;
PFNGLGETUNIFORMLOCATIONPROC realGetUniformLocation = nullptr;
PFNGLISPROGRAMPROC realIsProgram = nullptr;
// Integer uniform sets are no questions, but the sampler units among them
// are set once after link rather than every frame: counted apart.
PFNGLUNIFORM1IPROC realUniform1i = nullptr;
int integerSets = 0;

class CountedFrame {
 public:
  CountedFrame() {
    Questions().clear();
    realGetBooleani = glGetBooleani_v;
    realGetIntegeri = glGetIntegeri_v;
    realGetQueryiv = glGetQueryiv;
    realGetQueryObjectiv = glGetQueryObjectiv;
    realCheckFramebuffer = glCheckFramebufferStatus;
    realGetUniformLocation = glGetUniformLocation;
    realIsProgram = glIsProgram;
    realUniform1i = glUniform1i;
    integerSets = 0;
    glGetBooleani_v = [](GLenum name, GLuint i, GLboolean* v) {
      Count("glGetBooleani_v", name, static_cast<int>(i));
      realGetBooleani(name, i, v);
    };
    glGetIntegeri_v = [](GLenum name, GLuint i, GLint* v) {
      Count("glGetIntegeri_v", name, static_cast<int>(i));
      realGetIntegeri(name, i, v);
    };
    glGetQueryiv = [](GLenum target, GLenum name, GLint* v) {
      Count("glGetQueryiv", name);
      realGetQueryiv(target, name, v);
    };
    glGetQueryObjectiv = [](GLuint query, GLenum name, GLint* v) {
      Count("glGetQueryObjectiv", name);
      realGetQueryObjectiv(query, name, v);
    };
    glCheckFramebufferStatus = [](GLenum target) {
      Count("glCheckFramebufferStatus", 0);
      return realCheckFramebuffer(target);
    };
    glGetUniformLocation = [](GLuint program, const GLchar* name) {
      Count("glGetUniformLocation", 0);
      return realGetUniformLocation(program, name);
    };
    glIsProgram = [](GLuint program) {
      Count("glIsProgram", 0);
      return realIsProgram(program);
    };
    glUniform1i = [](GLint location, GLint value) {
      if (counting) ++integerSets;
      realUniform1i(location, value);
    };
    counting = true;
  }
  ~CountedFrame() {
    counting = false;
    glGetBooleani_v = realGetBooleani;
    glGetIntegeri_v = realGetIntegeri;
    glGetQueryiv = realGetQueryiv;
    glGetQueryObjectiv = realGetQueryObjectiv;
    glCheckFramebufferStatus = realCheckFramebuffer;
    glGetUniformLocation = realGetUniformLocation;
    glIsProgram = realIsProgram;
    glUniform1i = realUniform1i;
  }
};

class GLRoundTripsTest : public GLTest {};

TEST_F(GLRoundTripsTest, AFrameAsksEachPieceOfHostStateOnce) {
  struct Case {
    const char* name;
    float renderScale;
    float material;
  } const cases[] = {{"direct path", 1.0f, 0.0f},
                     {"reduced path", 3.0f, 0.0f},
                     {"debris path", 1.0f, 1.0f}};
  constexpr int kWidth = 64, kHeight = 36;
  const Image card = TestCard(kWidth, kHeight);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DirectRig rig(kWidth, kHeight);
    ASSERT_TRUE(rig.Ok());
    rig.Set("Motion_Mode", 1.0f);
    rig.Set("Render_Scale", c.renderScale);
    rig.Set("Material", c.material);
    rig.Set("Debris", 1.0f);
    // Warm frames make what is made on first use and take every start-up
    // step (the readiness grants them all on the first frame that starts no move); the
    // counted one is steady.
    rig.Effect().Readiness().SetMode(fx::ProgramReadiness::Mode::Always);
    for (int frame = 0; frame < 5; ++frame) ASSERT_EQ(rig.Render(card, frame / 30.0), FF_SUCCESS);
    std::map<std::string, int> questions;
    {
      CountedFrame counted;
      ASSERT_EQ(rig.Process(0.2), FF_SUCCESS);
      questions = Questions();
    }
    int total = 0;
    for (const auto& [question, count] : questions) {
      total += count;
      // Sampler bindings are per unit: one question per unit.
      const int once = question == "glGetIntegerv 0x8919" ? 16 : 1;
      EXPECT_LE(count, once) << question;
    }
    RecordProperty(std::string("round_trips_") + c.name, total);
    RecordProperty(std::string("integer_uniform_sets_") + c.name, integerSets);
    std::printf("%s: %d GL questions and %d integer uniform sets in a steady frame\n", c.name,
                total, integerSets);
    for (const auto& [question, count] : questions) std::printf("  %s x%d\n", question.c_str(), count);
  }
}

}  // namespace
}  // namespace orvo::test

#endif  // __linux__
