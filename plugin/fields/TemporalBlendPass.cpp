// A frame blended into the previous frame's result: the mask field's
// smoothing (kMaskSmoothFS) and the input stabiliser (kStabiliserFS) draw
// alike and differ only in their programs.
#include "fields/PassScope.h"
#include "fields/FieldPasses.h"

namespace orvo::fields {

void DrawTemporalBlendPass(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                           const gl::RenderTarget& target, const TemporalBlendValues& values) {
  PassScope pass(target, program);
  gl::ScopedUnitTexture current(0, values.current);
  gl::ScopedUnitTexture previous(1, values.previous);
  program.SetFloat("amin", values.amin);
  program.SetFloat("warm", values.warm ? 1.f : 0.f);
  quad.Draw();
}

}  // namespace orvo::fields
