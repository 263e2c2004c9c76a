#include "fx/readiness/FirstDrawInputs.h"

#include <initializer_list>

#include "gl/GL.h"
#include "gl/ScopedBindings.h"

namespace orvo::fx {
namespace {
// Not a power of two in either direction, as the frame-sized and field-sized
// textures whose place they take usually are (the driver's code depends on it).
constexpr int kPlaceholderSize = 3;

void Clear(const gl::RenderTarget& target) {
  gl::ScopedFBOBinding bind(target.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
  GLint viewport[4] = {0, 0, 1, 1};
  glGetIntegerv(GL_VIEWPORT, viewport);
  glViewport(0, 0, target.Width(), target.Height());
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
}  // namespace

bool FirstDrawInputs::Ensure() {
  if (Ready()) return true;
  if (failed_) return false;
  const bool ok = scratch_.Create(kPlaceholderSize, kPlaceholderSize, GL_RGBA8) &&
                  colour_.Create(kPlaceholderSize, kPlaceholderSize, GL_RGBA8) &&
                  field_.Create(kPlaceholderSize, kPlaceholderSize, GL_RGBA16F);
  if (!ok) {
    Release();
    failed_ = true;
    return false;
  }
  for (const gl::RenderTarget* t : {&scratch_, &colour_, &field_}) Clear(*t);
  return true;
}

void FirstDrawInputs::Release() {
  scratch_.Release();
  colour_.Release();
  field_.Release();
  failed_ = false;
}

}  // namespace orvo::fx
