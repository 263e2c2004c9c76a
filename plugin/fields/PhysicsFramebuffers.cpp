#include "fields/PhysicsFramebuffers.h"

#include "gl/GL.h"
#include "gl/ScopedBindings.h"

namespace orvo::fields {

bool PhysicsFramebuffers::Create(const TargetPair& spring, const TargetPair& phys) {
  Release();
  static const GLenum kBuffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  for (int k = 0; k < 2; ++k) {
    glGenFramebuffers(1, &framebuffers_[k]);
    if (framebuffers_[k] == 0) return Release(), false;
    gl::ScopedFBOBinding bind(framebuffers_[k], gl::ScopedFBOBinding::RestorePrevious);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, spring[k].Texture(),
                           0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, phys[k].Texture(),
                           0);
    glDrawBuffers(2, kBuffers);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      return Release(), false;
    }
  }
  return true;
}

void PhysicsFramebuffers::Release() {
  for (unsigned& framebuffer : framebuffers_) {
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    framebuffer = 0;
  }
}

}  // namespace orvo::fields
