// The two separable blur passes of the mask field; one program does both
// kernels, so each direction is a single draw.
#include "fields/PassScope.h"
#include "fields/FieldPasses.h"

namespace orvo::fields {
namespace {

void DrawBlur(gl::ShaderProgram& program, const gl::ScreenQuad& quad, unsigned source,
              const gl::RenderTarget& target, float dirX, float dirY, float passIndex) {
  PassScope pass(target, program);
  gl::ScopedUnitTexture src(0, source);
  program.SetFloat2("dir", dirX, dirY);
  program.SetFloat("passIndex", passIndex);
  quad.Draw();
}

}  // namespace

void DrawBlurPasses(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                    const gl::RenderTarget& rawField, const gl::RenderTarget& scratch) {
  DrawBlur(program, quad, rawField.Texture(), scratch, 1.f / static_cast<float>(rawField.Width()),
           0.f, 0.f);
  DrawBlur(program, quad, scratch.Texture(), rawField, 0.f,
           1.f / static_cast<float>(rawField.Height()), 1.f);
}

}  // namespace orvo::fields
