// The physics field in one draw: both stages' outputs from one pass over the
// Lucas-Kanade window, written to the spring target and the physics field at
// once (two colour attachments).
#include "fields/FieldPasses.h"
#include "gl/GL.h"
#include "gl/ScopedBindings.h"

namespace orvo::fields {

void DrawPhysicsPass(gl::ShaderProgram& program, const gl::ScreenQuad& quad, unsigned framebuffer,
                     int width, int height, const PhysicsValues& values) {
  gl::ScopedFBOBinding bind(framebuffer, gl::ScopedFBOBinding::RestorePrevious);
  glViewport(0, 0, width, height);
  gl::ScopedShaderBinding use(program.Name());
  gl::ScopedUnitTexture field(0, values.maskField);
  gl::ScopedUnitTexture phys(1, values.physField);
  gl::ScopedUnitTexture spring(2, values.springField);
  program.SetFloat2("fieldTexel", values.fieldTexel[0], values.fieldTexel[1]);
  program.SetFloat("dt", values.dt);
  program.SetFloat("warm", values.warm ? 1.f : 0.f);
  program.SetFloat("inertia", values.inertia);
  quad.Draw();
}

}  // namespace orvo::fields
