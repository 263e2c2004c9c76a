// Temporal smoothing of the mask field into the smoothed target of this frame.
#include "fields/PassScope.h"
#include "fields/FieldPasses.h"

namespace orvo::fields {

void DrawSmoothingPass(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                       const gl::RenderTarget& target, const SmoothingValues& values) {
  PassScope pass(target, program);
  gl::ScopedUnitTexture current(0, values.current);
  gl::ScopedUnitTexture previous(1, values.previous);
  program.SetFloat("amin", values.amin);
  program.SetFloat("warm", values.warm ? 1.f : 0.f);
  quad.Draw();
}

}  // namespace orvo::fields
