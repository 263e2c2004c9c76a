#include "gl/RenderTarget.h"

#include "gl/GL.h"
#include "gl/ScopedBindings.h"
#include "gl/ShareToken.h"

namespace orvo::gl {

namespace {

// A size the GL cannot make is refused before any call, so that asking for
// it leaves no GL error behind.
bool SizeIsPossible(int width, int height) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  return width > 0 && height > 0 && width <= maxSize && height <= maxSize;
}

// After a failed creation: takes the errors it raised (out of memory, say)
// out of the host's context. Bounded, as a lost context may repeat an error.
void DrainErrors() {
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

// The texture's allocation carries no data, but with a pixel-unpack buffer
// bound GL would read one from it: the host's binding is set aside for it.
class NoUnpackBuffer {
 public:
  NoUnpackBuffer() {
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &previous_);
    if (previous_) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  }
  ~NoUnpackBuffer() {
    if (previous_) glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(previous_));
  }
  NoUnpackBuffer(const NoUnpackBuffer&) = delete;
  NoUnpackBuffer& operator=(const NoUnpackBuffer&) = delete;

 private:
  GLint previous_ = 0;
};

}  // namespace

bool RenderTarget::Create(int width, int height, std::uint32_t internalFormat) {
  if (texture_) return false;
  if (!SizeIsPossible(width, height)) return false;
  width_ = width;
  height_ = height;
  format_ = internalFormat;
  glGenTextures(1, &texture_);
  if (!texture_) return Release(), false;
  {
    NoUnpackBuffer noUnpackBuffer;
    Scoped2DTextureBinding bind(texture_);
    // Integer texels are read with texelFetch only; they cannot be filtered.
    const bool integer = internalFormat == GL_RGBA32UI;
    const GLenum type = internalFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE
                        : integer                  ? GL_UNSIGNED_INT
                                                   : GL_FLOAT;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0,
                 integer ? GL_RGBA_INTEGER : GL_RGBA, type, nullptr);
    const GLint filter = integer ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  }
  if (!MakeFramebuffer()) {
    Release();
    DrainErrors();
    return false;
  }
  return true;
}

std::uint32_t RenderTarget::Framebuffer() const {
  if (!texture_) return 0;
  if (const std::uint32_t fbo = fbo_.Find()) return fbo;
  return MakeFramebuffer();
}

std::uint32_t RenderTarget::MakeFramebuffer() const {
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  if (!fbo) return 0;
  GLenum status = 0;
  {
    ScopedFBOBinding bind(fbo, ScopedFBOBinding::RestorePrevious);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  }
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    glDeleteFramebuffers(1, &fbo);
    return 0;
  }
  fbo_.Keep(fbo);
  return fbo;
}

void RenderTarget::Release() {
  fbo_.Release();
  if (MayDeleteHere()) {
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (texture_) glDeleteTextures(1, &texture_);
  }
  depth_ = texture_ = 0;
  width_ = height_ = 0;
}

}  // namespace orvo::gl
