// Input stabiliser pass: the host's input with alpha smoothed over time.
#include "fields/PassScope.h"
#include "fields/FieldPasses.h"

namespace orvo::fields {

void DrawStabiliserPass(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                        const gl::RenderTarget& target, const StabiliserValues& values) {
  PassScope pass(target, program);
  gl::ScopedUnitTexture input(0, values.input);
  gl::ScopedUnitTexture previous(1, values.previous);
  program.SetFloat("amin", values.amin);
  program.SetFloat("warm", values.warm ? 1.f : 0.f);
  quad.Draw();
}

}  // namespace orvo::fields
