// Shared plumbing of the field passes: one full-screen draw into a target with
// the target's framebuffer bound (the previous bindings come back afterwards),
// the viewport at the target's size and the pass's program current.
#pragma once

#include "gl/GL.h"
#include "gl/RenderTarget.h"
#include "gl/ScopedBindings.h"
#include "gl/ShaderProgram.h"
#include "fields/TargetPair.h"

namespace orvo::fields {

class PassScope {
 public:
  PassScope(const gl::RenderTarget& target, const gl::ShaderProgram& program)
      : framebuffer_(target.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious),
        program_(program.Name()) {
    glViewport(0, 0, target.Width(), target.Height());
  }

 private:
  gl::ScopedFBOBinding framebuffer_;
  gl::ScopedShaderBinding program_;
};

// Clears a target to transparent black; the clear colour stays (0, 0, 0, 0).
inline void ClearTarget(const gl::RenderTarget& target) {
  gl::ScopedFBOBinding bind(target.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
  glViewport(0, 0, target.Width(), target.Height());
  glClearColor(0.f, 0.f, 0.f, 0.f);
  glClear(GL_COLOR_BUFFER_BIT);
}

inline void ClearPair(TargetPair& pair) {
  ClearTarget(pair[0]);
  ClearTarget(pair[1]);
}

}  // namespace orvo::fields
