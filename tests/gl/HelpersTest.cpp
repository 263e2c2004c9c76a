// Render targets, the full-screen quad and the scoped bindings.
#include <gtest/gtest.h>

#include "gl/GL.h"
#include "gl/RenderTarget.h"
#include "gl/ScopedBindings.h"
#include "gl/ScreenQuad.h"
#include "gl/ShaderProgram.h"
#include "gl/ShaderText.h"
#include "host/TextureRecord.h"
#include "orvo_core_texts.h"
#include "support/GLTestContext.h"

namespace orvo::test {
namespace {

// Exercises the OpenGL helpers: the splicing of defines into shader text, the life of a render
// target, the quad's coverage and UV direction, and what each scoped binding puts back. The tests
// on GLTest act through a helper and then ask GL itself, by glIsTexture, glGetIntegerv or a pixel
// read-back, so a helper's own bookkeeping is not taken on trust. Objects are released by hand at
// the end of each test. The shader text test handles strings alone and needs no context.
class GLHelpersTest : public GLTest {};

TEST(ShaderText, DefinesGoAfterTheVersionLine) {
  const std::string defines = gl::SwitchLine("FX_A", true) + gl::SwitchLine("FX_B", false);
  EXPECT_EQ(defines, "#define FX_A 1\n#define FX_B 0\n");
  EXPECT_EQ(gl::WithDefinesAfterVersion("#version 410 core\nvoid main() {}\n", defines),
            "#version 410 core\n#define FX_A 1\n#define FX_B 0\nvoid main() {}\n");
  // A version line without a newline comes back unchanged, so the defines are dropped instead of
  // being glued to it.
  EXPECT_EQ(gl::WithDefinesAfterVersion("#version 410 core", defines), "#version 410 core")
      << "no line to put them after";
}

TEST_F(GLHelpersTest, RenderTargetIsNeverRecreatedInPlace) {
  gl::RenderTarget target;
  ASSERT_TRUE(target.Create(8, 4, GL_RGBA16F));
  const GLuint fbo = target.Framebuffer();
  const GLuint texture = target.Texture();
  // Create on a live target must fail and leave names and size as they were; a new size needs
  // Release first, as the end of this test does.
  EXPECT_FALSE(target.Create(16, 16, GL_RGBA8));
  EXPECT_EQ(target.Framebuffer(), fbo);
  EXPECT_EQ(target.Texture(), texture);
  EXPECT_EQ(target.Width(), 8);
  const FFGLTextureStruct record = host::TextureRecordOf(target);
  EXPECT_EQ(record.Width, 8u);
  EXPECT_EQ(record.HardwareHeight, 4u);
  EXPECT_EQ(record.Handle, texture);
  target.Release();
  EXPECT_FALSE(target.Exists());
  // The name saved earlier is asked, which shows that the GL object itself is gone and not just
  // the wrapper's record of it.
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_TRUE(target.Create(16, 16, GL_RGBA8));
  target.Release();
}

TEST_F(GLHelpersTest, QuadCoversTheTargetWithUvFromTheBottomLeft) {
  gl::RenderTarget target;
  // Float channels are needed for the 1e-4 tolerance below: an 8-bit channel moves in steps of
  // 1/255, about 0.004.
  ASSERT_TRUE(target.Create(4, 2, GL_RGBA32F));
  gl::ScreenQuad quad;
  ASSERT_TRUE(quad.Create());
  gl::ShaderProgram program;
  ASSERT_TRUE(program.Compile(glsl::kPassVS,
                              "#version 410 core\nin vec2 uv; out vec4 fragColor;\n"
                              "void main() { fragColor = vec4(uv, 0.5, 1.0); }"));
  {
    gl::ScopedFBOBinding bind(target.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
    glViewport(0, 0, 4, 2);
    gl::ScopedShaderBinding use(program.Name());
    quad.Draw();
  }
  const auto px = ReadPixelsRGBA<float>(target.Framebuffer(), 4, 2);
  // Texel centres: u = (x + 0.5) / 4, v = (y + 0.5) / 2, row 0 at the bottom.
  EXPECT_NEAR(px[0], 0.125f, 1e-4f);
  EXPECT_NEAR(px[1], 0.25f, 1e-4f);
  // Texel x = 3, y = 1 with four floats per texel: (1 * 4 + 3) * 4 = 28, so u = 3.5 / 4 and v =
  // 1.5 / 2.
  const std::size_t topRight = (1 * 4 + 3) * 4;
  EXPECT_NEAR(px[topRight], 0.875f, 1e-4f);
  EXPECT_NEAR(px[topRight + 1], 0.75f, 1e-4f);
  program.Release();
  quad.Release();
  target.Release();
}

TEST_F(GLHelpersTest, ScopedBindingsRestoreWhatTheyPromise) {
  gl::RenderTarget a, b;
  ASSERT_TRUE(a.Create(2, 2, GL_RGBA8));
  ASSERT_TRUE(b.Create(2, 2, GL_RGBA8));
  // Draw and read get different framebuffers, so a restore that put one name back on both would be
  // noticed.
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, a.Framebuffer());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, b.Framebuffer());
  {
    gl::ScopedFBOBinding bind(0, gl::ScopedFBOBinding::RestorePrevious);
    GLint draw = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    EXPECT_EQ(draw, 0);
  }
  GLint draw = 0, read = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  EXPECT_EQ(static_cast<GLuint>(draw), a.Framebuffer());
  EXPECT_EQ(static_cast<GLuint>(read), b.Framebuffer());

  { gl::ScopedFBOBinding keep(b.Framebuffer(), gl::ScopedFBOBinding::KeepNew); }
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  EXPECT_EQ(static_cast<GLuint>(draw), b.Framebuffer()) << "KeepNew leaves the new binding";
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  {
    gl::ScopedUnitTexture unit(5, a.Texture());
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(active, GL_TEXTURE5);
    EXPECT_EQ(static_cast<GLuint>(bound), a.Texture());
  }
  GLint active = 0, bound = -1;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE0);
  // Texture bindings belong to a unit, so unit 5 has to be active again before GL can show that
  // its texture was unbound.
  glActiveTexture(GL_TEXTURE5);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, 0);
  glActiveTexture(GL_TEXTURE0);

  { gl::ScopedSamplerActivation unit(3); }
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE0);
  a.Release();
  b.Release();
}

}  // namespace
}  // namespace orvo::test
