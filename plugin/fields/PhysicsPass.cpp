// The physics field in one draw: both stages' outputs from one pass over the
// Lucas-Kanade window, written to the spring target and the physics field at
// once (two colour attachments). The window reads its terms from a target
// drawn just before.
#include "fields/FieldPasses.h"
#include "fields/PassScope.h"
#include "gl/GL.h"
#include "gl/ScopedBindings.h"

namespace orvo::fields {

void DrawPhysicsTermsPass(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                          const gl::RenderTarget& terms, const PhysicsTermsValues& values) {
  PassScope pass(terms, program);
  gl::ScopedUnitTexture field(0, values.maskField);
  gl::ScopedUnitTexture spring(1, values.springField);
  program.SetFloat2("fieldTexel", values.fieldTexel[0], values.fieldTexel[1]);
  program.SetFloat("dt", values.dt);
  quad.Draw();
}

void DrawPhysicsPass(gl::ShaderProgram& program, const gl::ScreenQuad& quad, unsigned framebuffer,
                     int width, int height, const PhysicsValues& values) {
  gl::ScopedFBOBinding bind(framebuffer, gl::ScopedFBOBinding::RestorePrevious);
  glViewport(0, 0, width, height);
  gl::ScopedShaderBinding use(program.Name());
  gl::ScopedUnitTexture field(0, values.maskField);
  gl::ScopedUnitTexture phys(1, values.physField);
  gl::ScopedUnitTexture spring(2, values.springField);
  gl::ScopedUnitTexture terms(3, values.windowTerms);
  program.SetFloat2("fieldTexel", values.fieldTexel[0], values.fieldTexel[1]);
  program.SetFloat("dt", values.dt);
  program.SetFloat("warm", values.warm ? 1.f : 0.f);
  program.SetFloat("inertia", values.inertia);
  quad.Draw();
}

}  // namespace orvo::fields
