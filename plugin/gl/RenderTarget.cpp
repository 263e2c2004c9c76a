#include "gl/RenderTarget.h"

#include "gl/GL.h"
#include "gl/ScopedBindings.h"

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

}  // namespace

bool RenderTarget::Create(int width, int height, std::uint32_t internalFormat) {
  if (fbo_) return false;
  if (!SizeIsPossible(width, height)) return false;
  width_ = width;
  height_ = height;
  format_ = internalFormat;
  glGenFramebuffers(1, &fbo_);
  if (!fbo_) return Release(), false;
  glGenTextures(1, &texture_);
  if (!texture_) return Release(), false;
  {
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
  }
  GLenum status = 0;
  {
    ScopedFBOBinding bind(fbo_, ScopedFBOBinding::RestorePrevious);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  }
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Release();
    DrainErrors();
    return false;
  }
  return true;
}

void RenderTarget::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (texture_) glDeleteTextures(1, &texture_);
  fbo_ = depth_ = texture_ = 0;
  width_ = height_ = 0;
}

}  // namespace orvo::gl
