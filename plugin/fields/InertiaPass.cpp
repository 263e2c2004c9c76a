// Inertia low-pass at field size, for outputs too large to filter per pixel.
#include "fields/PassScope.h"
#include "fields/FieldPasses.h"

namespace orvo::fields {

void DrawInertiaPass(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                     const gl::RenderTarget& target, unsigned physField, float aspYX) {
  PassScope pass(target, program);
  gl::ScopedUnitTexture phys(0, physField);
  program.SetFloat("aspYX", aspYX);
  quad.Draw();
}

}  // namespace orvo::fields
