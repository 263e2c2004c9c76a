// Frames rendered right after a host that leaves odd state behind: pixel-store
// values, another active texture unit with its own texture, its own program
// and vertex array bound, and a GL error it never read; then, one at a time,
// each piece of drawing state that would change what a full-screen draw
// writes into an RGBA target. The picture must be the one a clean host gets,
// and what the host set must come back as the GL state contract says:
// program 0, vertex array 0, unit 1 active, the rest as the host left it, its
// error still queued and no new one.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "gl/GL.h"
#include "support/PluginFixture.h"

namespace orvo::test {
namespace {

class HostileHostTest : public GLTest {};

// The host's own program, as a host that draws its own user interface has.
GLuint HostProgram() {
  const char* vs = "#version 410 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  const char* fs = "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  const GLuint program = glCreateProgram();
  for (auto [type, text] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs},
                            std::pair<GLenum, const char*>{GL_FRAGMENT_SHADER, fs}}) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  return program;
}

struct PixelStore {
  GLenum name;
  GLint odd;
  GLint standard;
};
constexpr std::array<PixelStore, 8> kPixelStore = {{
    {GL_UNPACK_ALIGNMENT, 8, 4},
    {GL_UNPACK_ROW_LENGTH, 7, 0},
    {GL_UNPACK_SKIP_ROWS, 2, 0},
    {GL_UNPACK_SKIP_PIXELS, 3, 0},
    {GL_PACK_ALIGNMENT, 2, 4},
    {GL_PACK_ROW_LENGTH, 5, 0},
    {GL_PACK_SKIP_ROWS, 1, 0},
    {GL_PACK_SKIP_PIXELS, 1, 0},
}};

TEST_F(HostileHostTest, LeftoverBindingsPixelStoreAndErrorsChangeNothingAndComeBack) {
  struct Case {
    const char* name;
    float renderScale;
  } const cases[] = {{"direct path", 1.0f}, {"reduced path", 3.0f}};
  const GLuint program = HostProgram();
  GLuint vertexArray = 0, hostTexture = 0;
  glGenVertexArrays(1, &vertexArray);
  glGenTextures(1, &hostTexture);
  glBindTexture(GL_TEXTURE_2D, hostTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  const Image card = TestCard(40, 24);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto render = [&](bool hostile) {
      PluginRig rig(40, 24);
      EXPECT_TRUE(rig.Ok());
      if (!rig.Ok()) return Image{};
      rig.Set("Render_Scale", c.renderScale);
      rig.Set("Motion_Mode", 1.0f);
      rig.Set("Studio_3D", 1.0f);
      rig.Input().Upload(card.rgba.data(), 40, 24);
      hostkit::FrameOptions odd;
      odd.drainHostErrors = false;
      odd.beforeCall = [&] {
        for (const PixelStore& p : kPixelStore) glPixelStorei(p.name, p.odd);
        glActiveTexture(GL_TEXTURE7);
        glBindTexture(GL_TEXTURE_2D, hostTexture);
        glUseProgram(program);
        glBindVertexArray(vertexArray);
        glEnable(0x7FFF);  // no such capability: GL_INVALID_ENUM, left unread
      };
      for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const auto report = rig.Instance().ProcessFrame(rig.Input(), rig.Framebuffer(),
                                                        hostile ? odd : hostkit::FrameOptions{});
        EXPECT_TRUE(report.Succeeded());
        if (!hostile) {
          EXPECT_EQ(report.glError, 0u);
          continue;
        }
        EXPECT_EQ(report.glError, static_cast<unsigned>(GL_INVALID_ENUM)) << "the host's own error";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "no error of the plugin";
        GLint value = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &value);
        EXPECT_EQ(value, 0) << "no program current";
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &value);
        EXPECT_EQ(value, 0) << "no vertex array bound";
        glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
        EXPECT_EQ(value, GL_TEXTURE1) << "unit 1 active";
        // Texture bindings are not part of what comes back: the plugin's
        // scoped bindings leave 0 bound on the units they used.
        glActiveTexture(GL_TEXTURE7);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        for (const PixelStore& p : kPixelStore) {
          glGetIntegerv(p.name, &value);
          EXPECT_EQ(value, p.odd) << "pixel store 0x" << std::hex << p.name;
          glPixelStorei(p.name, p.standard);
        }
      }
      return rig.Output();
    };
    const Image clean = render(false);
    const Image hostile = render(true);
    EXPECT_EQ(MaxDifference(hostile, clean), 0);
  }
  glDeleteTextures(1, &hostTexture);
  glDeleteVertexArrays(1, &vertexArray);
  glDeleteProgram(program);
}

// One piece of drawing state a host may leave set: how to set it, whether
// it is back after the frame, and how to put GL's default back.
struct StateCase {
  const char* name;
  std::function<void()> set;
  std::function<bool()> isBack;
  std::function<void()> reset;
};

bool Enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }

GLint Integer(GLenum name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

bool MaskIs(GLuint buffer, bool r, bool g, bool b, bool a) {
  GLboolean m[4] = {};
  glGetBooleani_v(GL_COLOR_WRITEMASK, buffer, m);
  return (m[0] == GL_TRUE) == r && (m[1] == GL_TRUE) == g && (m[2] == GL_TRUE) == b &&
         (m[3] == GL_TRUE) == a;
}

TEST_F(HostileHostTest, DrawingStateOfTheHostChangesNothingAndComesBack) {
  GLuint buffers[2] = {};
  glGenBuffers(2, buffers);
  for (GLenum target : {GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_PACK_BUFFER}) {
    glBindBuffer(target, target == GL_PIXEL_UNPACK_BUFFER ? buffers[0] : buffers[1]);
    glBufferData(target, 64, nullptr, GL_STREAM_DRAW);  // smaller than any target's texels
    glBindBuffer(target, 0);
  }
  const StateCase cases[] = {
      {"colour mask off", [] { glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE); },
       [] { return MaskIs(0, false, false, false, false) && MaskIs(5, false, false, false, false); },
       [] { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }},
      {"colour mask of draw buffer 1 without alpha",
       [] { glColorMaski(1, GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE); },
       [] { return MaskIs(1, true, false, true, false) && MaskIs(0, true, true, true, true); },
       [] { glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); }},
      {"rasterizer discard", [] { glEnable(GL_RASTERIZER_DISCARD); },
       [] { return Enabled(GL_RASTERIZER_DISCARD); }, [] { glDisable(GL_RASTERIZER_DISCARD); }},
      {"colour logic op invert",
       [] {
         glEnable(GL_COLOR_LOGIC_OP);
         glLogicOp(GL_INVERT);
       },
       [] { return Enabled(GL_COLOR_LOGIC_OP) && Integer(GL_LOGIC_OP_MODE) == GL_INVERT; },
       [] {
         glDisable(GL_COLOR_LOGIC_OP);
         glLogicOp(GL_COPY);
       }},
      {"polygon mode line", [] { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); },
       [] { return Integer(GL_POLYGON_MODE) == GL_LINE; },
       [] { glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); }},
      {"clip distances 0 and 7",
       [] {
         glEnable(GL_CLIP_DISTANCE0);
         glEnable(GL_CLIP_DISTANCE0 + 7);
       },
       [] { return Enabled(GL_CLIP_DISTANCE0) && Enabled(GL_CLIP_DISTANCE0 + 7); },
       [] {
         glDisable(GL_CLIP_DISTANCE0);
         glDisable(GL_CLIP_DISTANCE0 + 7);
       }},
      {"pixel-unpack buffer bound", [&] { glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[0]); },
       [&] { return Integer(GL_PIXEL_UNPACK_BUFFER_BINDING) == static_cast<GLint>(buffers[0]); },
       [] { glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0); }},
      {"pixel-pack buffer bound", [&] { glBindBuffer(GL_PIXEL_PACK_BUFFER, buffers[1]); },
       [&] { return Integer(GL_PIXEL_PACK_BUFFER_BINDING) == static_cast<GLint>(buffers[1]); },
       [] { glBindBuffer(GL_PIXEL_PACK_BUFFER, 0); }},
      {"pixel-unpack buffer with odd pixel store",
       [&] {
         glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffers[0]);
         for (const PixelStore& p : kPixelStore) glPixelStorei(p.name, p.odd);
       },
       [&] {
         bool back = Integer(GL_PIXEL_UNPACK_BUFFER_BINDING) == static_cast<GLint>(buffers[0]);
         for (const PixelStore& p : kPixelStore) back = back && Integer(p.name) == p.odd;
         return back;
       },
       [] {
         glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
         for (const PixelStore& p : kPixelStore) glPixelStorei(p.name, p.standard);
       }},
  };
  constexpr int kWidth = 40, kHeight = 24;
  const Image card = TestCard(kWidth, kHeight);
  // Keeps the linked programs alive between the short-lived rigs below.
  PluginRig keeper(kWidth, kHeight);
  ASSERT_TRUE(keeper.Ok());
  // Each rig is new, so that the targets of its first frame are made under
  // the host's state too.
  auto render = [&](const StateCase* c) {
    PluginRig rig(kWidth, kHeight);
    EXPECT_TRUE(rig.Ok());
    if (!rig.Ok()) return Image{};
    rig.Set("Motion_Mode", 1.0f);
    rig.Input().Upload(card.rgba.data(), kWidth, kHeight);
    hostkit::FrameOptions options;
    if (c) options.beforeCall = c->set;
    for (int frame = 0; frame < 2; ++frame) {
      const auto report = rig.Instance().ProcessFrame(rig.Input(), rig.Framebuffer(), options);
      EXPECT_TRUE(report.Succeeded());
      EXPECT_EQ(report.glError, 0u);
      if (c) {
        EXPECT_TRUE(c->isBack()) << "the host's state is back after frame " << frame;
        c->reset();
      }
    }
    return rig.Output();
  };
  const Image clean = render(nullptr);
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MaxDifference(render(&c), clean), 0);
  }
  glDeleteBuffers(2, buffers);
}

}  // namespace
}  // namespace orvo::test
