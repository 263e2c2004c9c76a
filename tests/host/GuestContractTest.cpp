// What the plugin promises an FFGL host that is careless with its contexts,
// driven as such a host drives it: two or more headless contexts, code 17 and
// code 19 called with whichever context happens to be current, inputs it
// cannot sample. Each case counts the objects of the contexts involved
// (glIs*) and compares the pixels read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GLContext.h"
#include "gl/GL.h"
#include "support/GLNames.h"
#include "support/PluginFixture.h"
#include "support/ScopedEnv.h"

namespace orvo::test {
namespace {

constexpr int kWidth = 32, kHeight = 24;

// A soft-edged opaque block moving right over transparency: the mask, the
// motion and the physics fields all carry something from frame to frame.
Image MovingBlock(int frame) {
  Image image = Image::Filled(kWidth, kHeight, 0, 0, 0, 0);
  const int x0 = 2 + 2 * (frame % 10);
  image.FillRect(x0, kHeight / 4, x0 + kWidth / 4, kHeight * 3 / 4, 200, 120, 60, 255);
  return image;
}

// The objects a host has in its own context: numbers 1..n of every kind, as
// an instance's own numbers are in its context.
struct HostObjects {
  std::vector<GLuint> textures, programs, buffers, vertexArrays;
  explicit HostObjects(int n) {
    textures.resize(n);
    buffers.resize(n);
    vertexArrays.resize(8);
    glGenTextures(n, textures.data());
    for (GLuint t : textures) {
      glBindTexture(GL_TEXTURE_2D, t);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenBuffers(n, buffers.data());
    for (GLuint b : buffers) {
      glBindBuffer(GL_ARRAY_BUFFER, b);
      glBufferData(GL_ARRAY_BUFFER, 16, nullptr, GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (int i = 0; i < n; ++i) programs.push_back(glCreateProgram());
    glGenVertexArrays(8, vertexArrays.data());
    for (GLuint v : vertexArrays) glBindVertexArray(v);
    glBindVertexArray(0);
  }
  // With the context that made them current.
  void Release() {
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    glDeleteVertexArrays(static_cast<GLsizei>(vertexArrays.size()), vertexArrays.data());
    for (GLuint p : programs) glDeleteProgram(p);
  }
};

void ExpectSameNames(const GLNames& after, const GLNames& before) {
  for (const std::string& line : after.DifferencesFrom(before)) ADD_FAILURE() << line;
}

std::unique_ptr<hostkit::GLContext> NewContext(const hostkit::GLContext* shareWith = nullptr) {
  std::string error;
  std::unique_ptr<hostkit::GLContext> context = hostkit::GLContext::Create(&error, shareWith);
  EXPECT_TRUE(context) << error;
  return context;
}

std::unique_ptr<hostkit::Instance> NewInstance() {
  std::string error;
  std::unique_ptr<hostkit::Instance> instance =
      hostkit::Instance::Create(Plugin(), kWidth, kHeight, &error);
  EXPECT_TRUE(instance) << error;
  return instance;
}

// Renders `frames` frames of the moving block in the current context.
void RenderFrames(PluginRig& rig, int first, int frames) {
  for (int i = first; i < first + frames; ++i)
    EXPECT_TRUE(rig.Render(MovingBlock(i), 1.0 + i / 30.0).Succeeded());
}

TEST(GuestContract, AFrameInAnUnrelatedContextIsRefusedAndTouchesNothing) {
  ASSERT_TRUE(EnsureGLContext());
  hostkit::GLContext* a = TestGLContext();
  PluginRig rig(kWidth, kHeight);
  PluginRig twin(kWidth, kHeight);
  ASSERT_TRUE(rig.Ok() && twin.Ok());
  RenderFrames(rig, 0, 2);
  RenderFrames(twin, 0, 2);

  std::unique_ptr<hostkit::GLContext> c = NewContext();
  ASSERT_TRUE(c);
  {
    HostObjects objects(64);
    hostkit::InputTexture input;
    const Image image = MovingBlock(2);
    ASSERT_TRUE(input.Upload(image.rgba.data(), kWidth, kHeight));
    hostkit::HostFramebuffer output;
    ASSERT_TRUE(output.Create(kWidth, kHeight));
    const GLNames before = GLNames::Live();
    hostkit::FrameOptions options;
    options.clearColor = {0.25f, 0.5f, 0.75f, 1.0f};
    const hostkit::FrameReport report = rig.Instance().ProcessFrame(input, output, options);
    EXPECT_EQ(report.result, static_cast<FFUInt32>(FF_FAIL));
    EXPECT_EQ(report.glError, 0u);
    EXPECT_TRUE(report.stateChanges.empty()) << report.Describe();
    ExpectSameNames(GLNames::Live(), before);
    const Image untouched = Image::Filled(kWidth, kHeight, 64, 128, 191, 255);
    EXPECT_LE(MaxDifference(ReadFramebuffer(output), untouched), 1) << "the host's pixels";
    output.Release();
    input.Release();
    objects.Release();
  }
  c.reset();
  // Back in its own context the instance draws as one that never saw the
  // refused frame.
  ASSERT_TRUE(a->MakeCurrent());
  RenderFrames(rig, 2, 3);
  RenderFrames(twin, 2, 3);
  EXPECT_EQ(MaxDifference(rig.Output(), twin.Output()), 0);
}

// Code 19 with a context current that is not the instance's: that context
// keeps every object, and no GL error is left in it.
TEST(GuestContract, ATearDownWithAnotherContextCurrentDeletesNothingThere) {
  ASSERT_TRUE(EnsureGLContext());
  hostkit::GLContext* a = TestGLContext();
  enum class Current { Unrelated, None, NewAtDeadAddress };
  struct Case {
    const char* name;
    Current current;
  } const cases[] = {{"an unrelated context", Current::Unrelated},
                     {"no context", Current::None},
                     {"a new context where the instance's died", Current::NewAtDeadAddress}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(a->MakeCurrent());
    std::unique_ptr<hostkit::GLContext> own;  // the instance's context when not A
    if (c.current == Current::NewAtDeadAddress) {
      own = NewContext();
      ASSERT_TRUE(own);
    }
    std::unique_ptr<hostkit::Instance> instance = NewInstance();
    ASSERT_TRUE(instance);
    {
      hostkit::InputTexture input;
      hostkit::HostFramebuffer output;
      ASSERT_TRUE(output.Create(kWidth, kHeight));
      for (int i = 0; i < 3; ++i) {
        const Image image = MovingBlock(i);
        ASSERT_TRUE(input.Upload(image.rgba.data(), kWidth, kHeight));
        instance->SetTime(1.0 + i / 30.0);
        EXPECT_TRUE(instance->ProcessFrame(input, output).Succeeded());
      }
      output.Release();
      input.Release();
    }
    void* deadAddress = own ? own->Handle() : nullptr;
    own.reset();  // the instance's context dies with the instance in it

    std::unique_ptr<hostkit::GLContext> other;
    if (c.current != Current::None) {
      other = NewContext();
      ASSERT_TRUE(other);
    } else {
      hostkit::GLContext::ReleaseCurrent();
    }
    if (c.current == Current::NewAtDeadAddress && other->Handle() != deadAddress)
      std::printf("note: the new context is not at the dead one's address\n");
    std::unique_ptr<HostObjects> objects;
    GLNames before;
    if (other) {
      objects = std::make_unique<HostObjects>(64);
      before = GLNames::Live();
    }
    EXPECT_TRUE(instance->Deinstantiate());
    if (other) {
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
      ExpectSameNames(GLNames::Live(), before);
      objects->Release();
      other.reset();
    }
  }
  ASSERT_TRUE(a->MakeCurrent());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// An instance drawn in two sharing contexts, torn down in one: the other
// context's framebuffers and vertex array go at the next call there.
TEST(GuestContract, ContainersOfASharingContextAreReleasedThere) {
  ASSERT_TRUE(EnsureGLContext());
  hostkit::GLContext* a = TestGLContext();
  struct Case {
    const char* name;
    bool tornDownInB;
  } const cases[] = {{"torn down in the set-up context", false},
                     {"torn down in the sharing context", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(a->MakeCurrent());
    // Names other tests' instances left waiting for A go at this call.
    EXPECT_TRUE(NewInstance()->Deinstantiate());
    const GLNames beforeA = GLNames::Live();
    std::unique_ptr<hostkit::GLContext> b = NewContext(a);
    ASSERT_TRUE(b);
    hostkit::HostFramebuffer outputB;
    ASSERT_TRUE(outputB.Create(kWidth, kHeight));
    const GLNames beforeB = GLNames::Live();
    ASSERT_TRUE(a->MakeCurrent());
    {
      PluginRig rig(kWidth, kHeight);  // set up in A
      ASSERT_TRUE(rig.Ok());
      for (int i = 0; i < 6; ++i) {
        const Image image = MovingBlock(i);
        rig.Input().Upload(image.rgba.data(), kWidth, kHeight);
        rig.Instance().SetTime(1.0 + i / 30.0);
        const bool inB = i % 2 == 1;
        if (inB) {
          ASSERT_TRUE(b->MakeCurrent());
        }
        EXPECT_TRUE(rig.Instance().ProcessFrame(rig.Input(), inB ? outputB : rig.Framebuffer())
                        .Succeeded());
        ASSERT_TRUE(a->MakeCurrent());
      }
      if (c.tornDownInB) {
        ASSERT_TRUE(b->MakeCurrent());
      }
      EXPECT_TRUE(rig.Instance().Deinstantiate());
      ASSERT_TRUE(a->MakeCurrent());
    }  // the rig's host objects go in A
    // A later call in each context: another instance comes and goes there.
    for (hostkit::GLContext* context : {a, b.get()}) {
      ASSERT_TRUE(context->MakeCurrent());
      std::unique_ptr<hostkit::Instance> later = NewInstance();
      ASSERT_TRUE(later);
      EXPECT_TRUE(later->Deinstantiate());
    }
    ASSERT_TRUE(b->MakeCurrent());
    ExpectSameNames(GLNames::Live(), beforeB);
    outputB.Release();
    ASSERT_TRUE(a->MakeCurrent());
    b.reset();
    ExpectSameNames(GLNames::Live(), beforeA);
  }
}

// Host inputs the passes cannot sample: refused, no error left, the host's
// pixels untouched. A mipmap filter on a texture without mipmaps changes
// nothing: the plugin samples with its own sampler state.
class GuestInputs : public GLTest {};

struct BadInput {
  const char* name;
  GLenum target;           // 0: no texture at all
  GLenum internalFormat;   // for GL_TEXTURE_2D
  bool deleted;            // made, then deleted before the frame
};

GLuint MakeTexture(const BadInput& input) {
  GLuint texture = 0;
  if (input.target == 0) return 60000;  // a name never made
  glGenTextures(1, &texture);
  glBindTexture(input.target, texture);
  switch (input.target) {
    case GL_TEXTURE_2D_MULTISAMPLE:
      glTexImage2DMultisample(input.target, 4, GL_RGBA8, kWidth, kHeight, GL_TRUE);
      break;
    case GL_TEXTURE_2D_ARRAY:
      glTexImage3D(input.target, 0, GL_RGBA8, kWidth, kHeight, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
      break;
    case GL_TEXTURE_RECTANGLE:
      glTexImage2D(input.target, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
      break;
    default: {
      const bool depth = input.internalFormat == GL_DEPTH_COMPONENT24;
      const bool integer = input.internalFormat == GL_RGBA8UI;
      glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(input.internalFormat), kWidth, kHeight, 0,
                   depth ? GL_DEPTH_COMPONENT : integer ? GL_RGBA_INTEGER : GL_RGBA,
                   depth ? GL_UNSIGNED_INT : GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
  }
  glBindTexture(input.target, 0);
  if (input.deleted) glDeleteTextures(1, &texture);
  return texture;
}

TEST_F(GuestInputs, TexturesThePassesCannotSampleAreRefusedCleanly) {
  const BadInput cases[] = {
      {"a deleted texture", GL_TEXTURE_2D, GL_RGBA8, true},
      {"a name never made", 0, 0, false},
      {"a rectangle texture", GL_TEXTURE_RECTANGLE, GL_RGBA8, false},
      {"an array texture", GL_TEXTURE_2D_ARRAY, GL_RGBA8, false},
      {"a multisample texture", GL_TEXTURE_2D_MULTISAMPLE, GL_RGBA8, false},
      {"an integer texture", GL_TEXTURE_2D, GL_RGBA8UI, false},
      {"a depth texture", GL_TEXTURE_2D, GL_DEPTH_COMPONENT24, false},
  };
  PluginRig rig(kWidth, kHeight);
  ASSERT_TRUE(rig.Ok());
  RenderFrames(rig, 0, 2);
  const Image untouched = Image::Filled(kWidth, kHeight, 64, 128, 191, 255);
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    const GLuint texture = MakeTexture(c);
    FFGLTextureStruct record{static_cast<FFUInt32>(kWidth), static_cast<FFUInt32>(kHeight),
                             static_cast<FFUInt32>(kWidth), static_cast<FFUInt32>(kHeight),
                             texture};
    hostkit::FrameOptions options;
    options.clearColor = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int frame = 0; frame < 2; ++frame) {
      const hostkit::FrameReport report =
          rig.Instance().ProcessFrame(&record, rig.Framebuffer(), options);
      EXPECT_EQ(report.result, static_cast<FFUInt32>(FF_FAIL));
      EXPECT_EQ(report.glError, 0u);
      EXPECT_LE(MaxDifference(rig.Output(), untouched), 1);
    }
    if (!c.deleted && c.target != 0) glDeleteTextures(1, &texture);
  }
  // A usable input after them draws again.
  EXPECT_TRUE(rig.Render(MovingBlock(2), 2.0).Succeeded());
}

TEST_F(GuestInputs, AMipmapFilterWithoutMipmapsDrawsAsACompleteInput) {
  struct Case {
    const char* name;
    GLint minFilter, magFilter, wrap;
  } const cases[] = {
      {"mipmap filter without mipmaps", GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE},
      {"nearest filtering, repeat", GL_NEAREST, GL_NEAREST, GL_REPEAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginRig rig(kWidth, kHeight);
    PluginRig twin(kWidth, kHeight);
    ASSERT_TRUE(rig.Ok() && twin.Ok());
    for (int i = 0; i < 4; ++i) {
      const Image image = MovingBlock(i);
      rig.Input().Upload(image.rgba.data(), kWidth, kHeight);
      glBindTexture(GL_TEXTURE_2D, rig.Input().Handle());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, c.minFilter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, c.magFilter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, c.wrap);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, c.wrap);
      glBindTexture(GL_TEXTURE_2D, 0);
      rig.Instance().SetTime(1.0 + i / 30.0);
      const hostkit::FrameReport report = rig.Instance().ProcessFrame(rig.Input(), rig.Framebuffer());
      EXPECT_TRUE(report.Succeeded());
      EXPECT_EQ(report.glError, 0u);
      EXPECT_TRUE(twin.Render(image, 1.0 + i / 30.0).Succeeded());
      EXPECT_LE(MaxDifference(rig.Output(), twin.Output()), 1) << "frame " << i;
    }
  }
}

// A frame whose host time is not finite takes no step and leaves no trace:
// every later frame equals that of an instance that never had it. The
// effect's clock follows host time only with FX_DEMO_CLOCK, read once per
// process, so the table runs in a process of its own with it set.
int CompareNonFiniteTimes() {
  int failures = 0;
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  for (const double odd : {kNaN, kInf, -kInf}) {
    PluginRig touched(kWidth, kHeight);
    PluginRig untouched(kWidth, kHeight);
    if (!touched.Ok() || !untouched.Ok()) return 1;
    constexpr int kOddFrame = 4;
    for (int i = 0; i < 16; ++i) {
      const Image image = MovingBlock(i);
      const double time = 1.0 + i / 30.0;
      if (i == kOddFrame) {
        touched.Input().Upload(image.rgba.data(), kWidth, kHeight);
        touched.Instance().SetTime(odd);
        const hostkit::FrameReport report =
            touched.Instance().ProcessFrame(touched.Input(), touched.Framebuffer());
        if (report.result != FF_FAIL || report.glError != 0) ++failures;
        continue;
      }
      if (!touched.Render(image, time).Succeeded() || !untouched.Render(image, time).Succeeded())
        ++failures;
      if (i > kOddFrame && MaxDifference(touched.Output(), untouched.Output()) != 0) {
        std::fprintf(stderr, "time %f: frame %d differs by %d\n", odd, i,
                     MaxDifference(touched.Output(), untouched.Output()));
        ++failures;
      }
    }
  }
  return failures;
}

TEST(GuestContract, ANonFiniteHostTimeIsNoStepAndLeavesNoTrace) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ScopedEnv env;
        env.Set("FX_DEMO_CLOCK", "1");
        std::exit(CompareNonFiniteTimes() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orvo::test
