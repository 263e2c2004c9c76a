// A render target described as an FFGL texture record, for code that speaks
// the host's records; the GL helpers themselves know nothing of the host.
#pragma once

#include "FFGLInterface.h"
#include "gl/RenderTarget.h"

namespace orvo::host {

inline FFGLTextureStruct TextureRecordOf(const gl::RenderTarget& target) {
  const auto w = static_cast<FFUInt32>(target.Width());
  const auto h = static_cast<FFUInt32>(target.Height());
  return FFGLTextureStruct{w, h, w, h, target.Texture()};
}

}  // namespace orvo::host
