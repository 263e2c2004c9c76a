// Mask pass: the frame input reduced to coverage and luma at field size.
#include "fields/PassScope.h"
#include "fields/FieldPasses.h"

namespace orvo::fields {

void DrawMaskPass(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                  const gl::RenderTarget& rawField, const MaskPassValues& values) {
  PassScope pass(rawField, program);
  gl::ScopedUnitTexture input(0, values.input);
  program.SetFloat2("maxUV", values.maxUV[0], values.maxUV[1]);
  program.SetFloat2("fieldTexel", values.fieldTexel[0], values.fieldTexel[1]);
  program.SetFloat("maskMode", values.maskMode);
  program.SetFloat("lumaKey", values.lumaKey);
  quad.Draw();
}

}  // namespace orvo::fields
