#include "gl/RenderTarget.h"

#include "gl/GL.h"
#include "gl/ScopedBindings.h"

namespace orvo::gl {

bool RenderTarget::Create(int width, int height, std::uint32_t internalFormat) {
  if (fbo_) return false;
  width_ = width;
  height_ = height;
  format_ = internalFormat;
  glGenFramebuffers(1, &fbo_);
  if (!fbo_) return Release(), false;
  glGenTextures(1, &texture_);
  if (!texture_) return Release(), false;
  {
    Scoped2DTextureBinding bind(texture_);
    const GLenum type = internalFormat == GL_RGBA8 ? GL_UNSIGNED_BYTE : GL_FLOAT;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0,
                 GL_RGBA, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  GLenum status = 0;
  {
    ScopedFBOBinding bind(fbo_, ScopedFBOBinding::RestorePrevious);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  }
  if (status != GL_FRAMEBUFFER_COMPLETE) return Release(), false;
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
