// Program compile and link diagnostics, uniform lookups and the program cache,
// on the real GL context.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GLContext.h"
#include "gl/GL.h"
#include "gl/ProgramCache.h"
#include "gl/ShaderProgram.h"
#include "orvo_core_texts.h"
#include "support/GLTestContext.h"

namespace orvo::test {
namespace {

// Builds small shader pairs on a live GL context and watches the uniform locations, the message a
// failed build prints and the number of entries in the program cache. The cache tests compile the
// same text pair again and again, so whether two holders share a program depends on the context
// and on whether the cached program still exists. Holders give programs back through Release. In
// the tests with several contexts, the order of Release, context destruction and EnsureGLContext
// is part of what is tested.
const char* kFragment = R"(#version 410 core
in vec2 uv; out vec4 fragColor; uniform float gain;
void main() { fragColor = vec4(uv * gain, 0.0, 1.0); })";

// The search resumes one character after the start of a match, so overlapping matches count too:
// "aa" is found twice in "aaa".
int CountOccurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class ShaderProgramTest : public GLTest {};

TEST_F(ShaderProgramTest, CompilesLinksAndCachesLocations) {
  gl::ShaderProgram program;
  ASSERT_TRUE(program.Compile(glsl::kPassVS, kFragment));
  EXPECT_TRUE(program.IsReady());
  // gain is used in main and so stays active; a linker may drop an unused uniform, whose location
  // would then be -1.
  EXPECT_GE(program.UniformLocation("gain"), 0);
  EXPECT_EQ(program.UniformLocation("missing"), -1);
  glUseProgram(program.Name());
  program.SetFloat("missing", 1.0f);  // silently skipped, no GL error
  glUseProgram(0);
  program.Release();
  EXPECT_FALSE(program.IsReady());
}

// A null prefix is itself an expectation: the build must fail without printing anything.
struct BadProgramCase {
  const char* name;
  const char* vertex;
  const char* fragment;
  const char* prefix;  // the one message expected on stdout, or null for none
};

TEST_F(ShaderProgramTest, FailuresReportOneMessageWithTheStagePrefix) {
  // The third pair passes compilation, because calling a declared but undefined function is an
  // error at link time. Its message still has to carry the fragment prefix.
  const BadProgramCase cases[] = {
      {"fragment syntax error", glsl::kPassVS, "#version 410 core\nvoid main() { oops }",
       "Fragment Shader error: "},
      {"vertex syntax error", "#version 410 core\nvoid main() { nope }", kFragment,
       "Vertex Shader error: "},
      {"link error carries the fragment prefix", glsl::kPassVS,
       "#version 410 core\nout vec4 fragColor; vec4 missingFunction();\n"
       "void main() { fragColor = missingFunction(); }",
       "Fragment Shader error: "},
      {"empty vertex text fails at once", "", kFragment, nullptr},
      {"empty fragment text fails at once", glsl::kPassVS, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed build must leave no entry behind, or a later compile of the same text could be
    // handed a broken program.
    const std::size_t entriesBefore = gl::ProgramCache::EntryCount();
    gl::ShaderProgram program;
    ::testing::internal::CaptureStdout();
    const bool ok = program.Compile(c.vertex, nullptr, c.fragment);
    // The capture ends before the first expectation, since gtest prints its failures to stdout as
    // well and they would mix with the message.
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(program.IsReady());
    EXPECT_EQ(entriesBefore, gl::ProgramCache::EntryCount());
    if (c.prefix) {
      // rfind with position 0 can match at the very start alone, so this is a "starts with" test.
      EXPECT_EQ(out.rfind(c.prefix, 0), 0u) << out;
      // Both stage prefixes contain this text, so a second message from either stage would raise
      // the count to 2.
      EXPECT_EQ(CountOccurrences(out, "Shader error: "), 1) << out;
    } else {
      EXPECT_TRUE(out.empty()) << out;
    }
  }
}

TEST_F(ShaderProgramTest, CacheSharesOneProgramPerContextAndText) {
  const std::size_t before = gl::ProgramCache::EntryCount();
  gl::ShaderProgram first, second;
  ASSERT_TRUE(first.Compile(glsl::kPassVS, kFragment));
  ASSERT_TRUE(second.Compile(glsl::kPassVS, kFragment));
  EXPECT_EQ(first.Name(), second.Name()) << "the second compile must reuse the linked program";
  EXPECT_EQ(before + 1, gl::ProgramCache::EntryCount());

  // Kept aside because GL is asked about this name after its holders have been released.
  const GLuint name = first.Name();
  first.Release();
  EXPECT_TRUE(glIsProgram(name)) << "the other holder keeps the program alive";
  second.Release();
  EXPECT_FALSE(glIsProgram(name)) << "the last holder deletes it";
  EXPECT_EQ(before, gl::ProgramCache::EntryCount());
}

TEST_F(ShaderProgramTest, SecondContextGetsItsOwnProgram) {
  gl::ShaderProgram here;
  ASSERT_TRUE(here.Compile(glsl::kPassVS, kFragment));
  std::string error;
  // Nothing else switches contexts before the next Compile, so the test relies on Create leaving
  // the new context current.
  auto other = hostkit::GLContext::Create(&error);
  ASSERT_TRUE(other) << error;
  gl::ShaderProgram there;
  ASSERT_TRUE(there.Compile(glsl::kPassVS, kFragment));
  // Counted instead of comparing names: separate contexts number their own objects, so both
  // programs may have the same name.
  EXPECT_GE(gl::ProgramCache::EntryCount(), 2u);
  there.Release();
  other.reset();
  // The test context must be current again before glIsProgram can say anything about its program.
  ASSERT_TRUE(EnsureGLContext());
  EXPECT_TRUE(glIsProgram(here.Name()));
  here.Release();
}

// glIsProgram comes first because glGetProgramiv raises a GL error on a name that is no program;
// such a name gives false.
bool Linked(GLuint program) {
  GLint status = GL_FALSE;
  if (glIsProgram(program)) glGetProgramiv(program, GL_LINK_STATUS, &status);
  return status == GL_TRUE;
}

TEST_F(ShaderProgramTest, EntryWhoseProgramWasDeletedIsNotReused) {
  const std::size_t before = gl::ProgramCache::EntryCount();
  gl::ShaderProgram first;
  ASSERT_TRUE(first.Compile(glsl::kPassVS, kFragment));
  const GLuint lost = first.Name();
  // The program is not in use, so GL deletes it at once; one in use would just be marked for
  // deletion and the next check would fail.
  glDeleteProgram(lost);  // gone behind the cache's back
  ASSERT_FALSE(glIsProgram(lost));

  gl::ShaderProgram second;
  ASSERT_TRUE(second.Compile(glsl::kPassVS, kFragment));
  // The names are not compared, since GL may give the freed number to the new program.
  EXPECT_TRUE(Linked(second.Name()));
  EXPECT_GE(second.UniformLocation("gain"), 0);
  EXPECT_EQ(before + 2, gl::ProgramCache::EntryCount())
      << "the stale entry stays, a new one is added";

  // If both holders have the same number, a delete by number here would destroy the program that
  // second still uses.
  first.Release();
  EXPECT_TRUE(Linked(second.Name())) << "releasing the stale holder must not touch the new program";
  second.Release();
  EXPECT_EQ(before, gl::ProgramCache::EntryCount());
}

// A host destroys a context with programs still cached, then makes a new one,
// which may well get the same handle and hand out the same program names.
TEST_F(ShaderProgramTest, EntryOfADestroyedContextIsNotReused) {
  const char* kOther = R"(#version 410 core
in vec2 uv; out vec4 fragColor; uniform vec4 tint;
void main() { fragColor = tint; })";
  std::string error;
  // Declared outside the block so that it outlives the context it compiles in.
  gl::ShaderProgram abandoned;
  void* firstHandle = nullptr;
  {
    auto doomed = hostkit::GLContext::Create(&error);
    ASSERT_TRUE(doomed) << error;
    firstHandle = doomed->Handle();
    ASSERT_TRUE(abandoned.Compile(glsl::kPassVS, kFragment));
  }  // destroyed with the program still cached
  auto fresh = hostkit::GLContext::Create(&error);
  ASSERT_TRUE(fresh) << error;
  gl::ShaderProgram other, again;
  // The other text goes first so that it can take the old name. Say the abandoned entry holds name
  // 3 and the new context has the same handle: other may become 3, and a lookup by handle and text
  // alone would then return it for kFragment.
  ASSERT_TRUE(other.Compile(glsl::kPassVS, kOther));
  ASSERT_TRUE(again.Compile(glsl::kPassVS, kFragment));
  EXPECT_NE(again.Name(), other.Name())
      << "context handle reused: " << (fresh->Handle() == firstHandle);
  // kOther has no gain, so finding it shows that the program was built from the right text.
  EXPECT_GE(again.UniformLocation("gain"), 0);
  again.Release();
  EXPECT_TRUE(Linked(other.Name()));
  other.Release();
  fresh.reset();
  ASSERT_TRUE(EnsureGLContext());
  abandoned.Release();  // no context of its own left: forgets the entry only
}

}  // namespace
}  // namespace orvo::test
