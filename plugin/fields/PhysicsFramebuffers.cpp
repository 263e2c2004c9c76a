/*
 * Joins the spring and physics textures of each pair index in one two-attachment framebuffer, made
 * separately in each context that asks for it. Create records the texture names and builds both
 * framebuffers at once, which proves that they complete. The index operator later finds the
 * current context's framebuffer or makes it from the recorded names. Release drops both, so Create
 * must run again whenever the targets are remade.
 */
#include "fields/PhysicsFramebuffers.h"

#include "gl/GL.h"
#include "gl/ScopedBindings.h"

namespace orvo::fields {

bool PhysicsFramebuffers::Create(const TargetPair& spring, const TargetPair& phys) {
  Release();
  for (int k = 0; k < 2; ++k) {
    textures_[k][0] = spring[k].Texture();
    textures_[k][1] = phys[k].Texture();
    // The comma expression also drops what index 0 already made, so a failure at index 1 leaves
    // Exist() false.
    if (!textures_[k][0] || !textures_[k][1] || !Make(k)) return Release(), false;
  }
  return true;
}

unsigned PhysicsFramebuffers::operator[](int k) const {
  if (!textures_[k][0]) return 0;
  if (const unsigned framebuffer = framebuffers_[k].Find()) return framebuffer;
  return Make(k);
}

unsigned PhysicsFramebuffers::Make(int k) const {
  static const GLenum kBuffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  if (!framebuffer) return 0;
  GLenum status = 0;
  {
    gl::ScopedFBOBinding bind(framebuffer, gl::ScopedFBOBinding::RestorePrevious);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures_[k][0],
                           0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, textures_[k][1],
                           0);
    glDrawBuffers(2, kBuffers);
    status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  }
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    glDeleteFramebuffers(1, &framebuffer);
    return 0;
  }
  framebuffers_[k].Keep(framebuffer);
  return framebuffer;
}

void PhysicsFramebuffers::Release() {
  for (gl::PerContextName& framebuffer : framebuffers_) framebuffer.Release();
  for (auto& pair : textures_) pair[0] = pair[1] = 0;
}

}  // namespace orvo::fields
