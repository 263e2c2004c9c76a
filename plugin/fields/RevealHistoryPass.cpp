// Full-resolution motion history pass (the motion reveal's field).
#include "fields/PassScope.h"
#include "fields/FieldPasses.h"

namespace orvo::fields {

void DrawRevealHistoryPass(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                           const gl::RenderTarget& target, const RevealHistoryValues& values) {
  PassScope pass(target, program);
  gl::ScopedUnitTexture current(0, values.current);
  gl::ScopedUnitTexture previous(1, values.previous);
  // The target must not be this texture, as sampling what is being drawn into is undefined;
  // RunStab passes the history pair's newest here and draws into the other.
  gl::ScopedUnitTexture history(2, values.history);
  program.SetFloat2("texel", values.texel[0], values.texel[1]);
  // RunStab derives it as 0.14 - 0.11 * sensitivity, so 0.6 gives 0.074.
  program.SetFloat("thr", values.threshold);
  program.SetFloat("decay", values.decay);
  program.SetFloat("warm", values.warm ? 1.f : 0.f);
  quad.Draw();
}

}  // namespace orvo::fields
