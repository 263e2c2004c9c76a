#include "fx/MemoryTargets.h"

#include "gl/GL.h"

namespace orvo::fx {

bool CreateMemoryTarget(gl::RenderTarget& target, TexelSize size, std::uint32_t format) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (size.width <= 0 || size.height <= 0 || size.width > maxSize || size.height > maxSize)
    return false;
  if (target.Create(size.width, size.height, format)) return true;
  target.Release();
  // An allocation that ran out of memory raises an error; it is ours, not the host's.
  for (int k = 0; k < 8 && glGetError() != GL_NO_ERROR; ++k) {
  }
  return false;
}

}  // namespace orvo::fx
