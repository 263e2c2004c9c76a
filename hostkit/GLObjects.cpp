/*
 * Creates GL names and hands them over in move-only owners, whose destructors call back into the
 * delete functions here. The makers need a current context with its entry points loaded. Those for
 * textures and framebuffers check their work and return an empty owner when GL refuses, so callers
 * test the owner.
 */
#include "GLObjects.h"

#include <GL/glew.h>

namespace hostkit {

void DeleteGLTexture(unsigned name) { glDeleteTextures(1, &name); }
void DeleteGLFramebuffer(unsigned name) { glDeleteFramebuffers(1, &name); }
void DeleteGLProgram(unsigned name) { glDeleteProgram(name); }
void DeleteGLVertexArray(unsigned name) { glDeleteVertexArrays(1, &name); }

GLTexture MakeRGBA8Texture(int width, int height) {
  // An error an earlier call left is not this allocation's failure.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  GLTexture texture(name);
  // The binding on the active unit is read before it is replaced and put back below, so the
  // caller's texture stays bound.
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps; with level 0 alone, the texture would be
  // incomplete for sampling.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  // A size too large or a lack of memory shows only as a GL error, which is why old errors were
  // cleared first.
  if (glGetError() != GL_NO_ERROR) texture.Release();
  return texture;
}

GLFramebuffer MakeFramebufferFor(unsigned texture) {
  GLuint name = 0;
  glGenFramebuffers(1, &name);
  GLFramebuffer framebuffer(name);
  glBindFramebuffer(GL_FRAMEBUFFER, name);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The owner deletes only the framebuffer; the texture remains the caller's either way.
  if (!complete) framebuffer.Release();
  return framebuffer;
}

GLVertexArray MakeVertexArray() {
  GLuint name = 0;
  glGenVertexArrays(1, &name);
  return GLVertexArray(name);
}

}  // namespace hostkit
