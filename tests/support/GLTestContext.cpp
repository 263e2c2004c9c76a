#include "support/GLTestContext.h"

#include <memory>

#include "GLContext.h"
#include "gl/GL.h"

namespace orvo::test {
namespace {
std::unique_ptr<hostkit::GLContext>& SharedContext() {
  static std::unique_ptr<hostkit::GLContext> context;
  return context;
}
}  // namespace

hostkit::GLContext* TestGLContext() {
  if (!SharedContext()) EnsureGLContext();
  return SharedContext().get();
}

bool EnsureGLContext() {
  auto& context = SharedContext();
  if (!context) {
    std::string error;
    context = hostkit::GLContext::Create(&error);
    if (!context) {
      ADD_FAILURE() << "no GL context: " << error;
      return false;
    }
  }
  return context->MakeCurrent();
}

void GLTest::SetUp() { ASSERT_TRUE(EnsureGLContext()); }

void GLTest::TearDown() {
  const GLenum error = glGetError();
  EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR))
      << "GL error left behind: 0x" << std::hex << error;
}

std::vector<std::uint8_t> ReadPixelsRGBA8(unsigned framebuffer, int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  GLint previous = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
  return pixels;
}

std::vector<float> ReadPixelsRGBA32F(unsigned framebuffer, int width, int height) {
  std::vector<float> pixels(static_cast<std::size_t>(width) * height * 4);
  GLint previous = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
  return pixels;
}

}  // namespace orvo::test
