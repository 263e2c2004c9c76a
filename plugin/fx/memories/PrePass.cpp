// Group "pre": the effect's fxPre drawn once per frame at the pre size, for
// the smooth, expensive part of a look.
#include "fx/memories/Memories.h"
#include "gl/GL.h"
#include "gl/ScopedBindings.h"

namespace orvo::fx {

void Memories::RunPre(const MemoryFrame& frame, const gl::ScreenQuad& quad,
                      const UniformSender& send) {
  if (!settings_.preEnabled || !preProgram_.IsReady()) return;
  if (!EnsurePre(frame)) return;
  gl::ScopedFBOBinding target(pre_.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
  glViewport(0, 0, preSize_.width, preSize_.height);
  gl::ScopedShaderBinding program(preProgram_.Name());
  send(preProgram_);
  BindCommonSamplers(preProgram_, frame);
  // The look is computed for the render size, whatever size it is drawn at.
  preProgram_.SetFloat2("resolution", static_cast<float>(frame.renderWidth),
                        static_cast<float>(frame.renderHeight));
  preProgram_.SetFloat2("preTexel", 1.0f / static_cast<float>(preSize_.width),
                        1.0f / static_cast<float>(preSize_.height));
  gl::ScopedUnitTexture input(0, frame.frameInput);
  gl::ScopedUnitTexture mask(1, frame.maskField);
  gl::ScopedUnitTexture motion(3, frame.motionField);
  gl::ScopedUnitTexture phys(5, frame.physField);
  quad.Draw();  // writes every texel, so the target is not cleared
}

}  // namespace orvo::fx
