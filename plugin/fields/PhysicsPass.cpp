// The two physics stages: the same program drawn twice over the same previous
// targets, once per output (GL 4.1 programs here write one colour each).
#include "fields/FieldPass.h"
#include "fields/FieldPasses.h"

namespace orvo::fields {
namespace {

void DrawStage(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
               const gl::RenderTarget& target, const PhysicsValues& values, float stage) {
  PassScope pass(target, program);
  gl::ScopedUnitTexture field(0, values.maskField);
  gl::ScopedUnitTexture phys(1, values.physField);
  gl::ScopedUnitTexture spring(2, values.springField);
  program.SetInt("fieldTex", 0);
  program.SetInt("physTex", 1);
  program.SetInt("physVTex", 2);
  program.SetFloat2("fieldTexel", values.fieldTexel[0], values.fieldTexel[1]);
  program.SetFloat("dt", values.dt);
  program.SetFloat("warm", values.warm ? 1.f : 0.f);
  program.SetFloat("inertia", values.inertia);
  program.SetFloat("stage", stage);
  quad.Draw();
}

}  // namespace

void DrawPhysicsPasses(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                       const gl::RenderTarget& springTarget, const gl::RenderTarget& physTarget,
                       const PhysicsValues& values) {
  DrawStage(program, quad, springTarget, values, 0.f);
  DrawStage(program, quad, physTarget, values, 1.f);
}

}  // namespace orvo::fields
