/*
 * Keeps one GL context for the whole process, which EnsureGLContext creates when needed and makes
 * current on each call. GLTest does this before each test and checks the error flag after it.
 */
#include "support/GLTestContext.h"

#include <memory>
#include <type_traits>

#include "GLContext.h"
#include "gl/GL.h"

namespace orvo::test {
namespace {
std::unique_ptr<hostkit::GLContext>& SharedContext() {
  static std::unique_ptr<hostkit::GLContext> context;
  return context;
}
}  // namespace

// Returns an existing context without making it current; only EnsureGLContext does that.
hostkit::GLContext* TestGLContext() {
  if (!SharedContext()) EnsureGLContext();
  return SharedContext().get();
}

bool EnsureGLContext() {
  auto& context = SharedContext();
  if (!context) {
    std::string error;
    context = hostkit::GLContext::Create(&error);
    // A failed attempt leaves the pointer null, so the next call tries again.
    if (!context) {
      ADD_FAILURE() << "no GL context: " << error;
      return false;
    }
  }
  return context->MakeCurrent();
}

void GLTest::SetUp() { ASSERT_TRUE(EnsureGLContext()); }

void GLTest::TearDown() {
  // Reading the flag also clears it, so this error is not blamed on the next test.
  const GLenum error = glGetError();
  EXPECT_EQ(error, static_cast<GLenum>(GL_NO_ERROR))
      << "GL error left behind: 0x" << std::hex << error;
}

template <typename T>
std::vector<T> ReadPixelsRGBA(unsigned framebuffer, int width, int height) {
  static_assert(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, float>);
  constexpr GLenum type = std::is_same_v<T, float> ? GL_FLOAT : GL_UNSIGNED_BYTE;
  std::vector<T> pixels(static_cast<std::size_t>(width) * height * 4);
  GLint previous = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  // With an alignment of 8, three RGBA8 pixels (12 bytes) would be padded to 16 a row and overrun
  // the vector.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, type, pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
  return pixels;
}

template std::vector<std::uint8_t> ReadPixelsRGBA(unsigned, int, int);
template std::vector<float> ReadPixelsRGBA(unsigned, int, int);

}  // namespace orvo::test
