// Low-resolution motion field pass, at field size.
#include "fields/PassScope.h"
#include "fields/FieldPasses.h"

namespace orvo::fields {

// Both texture units are fixed here while no sampler uniform is set, so the program must already
// have its samplers on units 0 (input) and 1 (previous).
void DrawMotionFieldPass(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                         const gl::RenderTarget& target, const MotionFieldValues& values) {
  // Held until the function returns, so the target and program stay bound through the draw.
  PassScope pass(target, program);
  gl::ScopedUnitTexture input(0, values.input);
  gl::ScopedUnitTexture previous(1, values.previous);
  program.SetFloat2("maxUV", values.maxUV[0], values.maxUV[1]);
  program.SetFloat2("fieldTexel", values.fieldTexel[0], values.fieldTexel[1]);
  program.SetFloat("sens", values.sens);
  program.SetFloat("decay", values.decay);
  program.SetFloat("warm", values.warm ? 1.f : 0.f);
  quad.Draw();
}

}  // namespace orvo::fields
