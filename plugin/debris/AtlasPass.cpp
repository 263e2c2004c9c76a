// The atlas capture: one 384 x 256 draw into the non-current atlas.
#include "debris/DebrisPasses.h"
#include "gl/GL.h"
#include "gl/SamplerUnits.h"
#include "gl/ScopedBindings.h"

namespace orvo::debris {

// Units 0 and 1 must agree with the ScopedUnitTexture calls in DrawAtlasCapture. The rows it
// reads, 0 and 2, take units 2 and 3.
void SetAtlasSamplers(gl::ShaderProgram& program) {
  SetStateRowSamplers(program, kAtlasRowUnits);
  gl::SetSamplerUnits(program, {{"fxTex", 0}, {"prevAtlas", 1}});
}

void DrawAtlasCapture(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                      const gl::RenderTarget& target, const AtlasValues& v) {
  // The draw samples prevAtlas while it writes target, so the two must be different textures.
  gl::ScopedFBOBinding bind(target.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
  glViewport(0, 0, target.Width(), target.Height());
  gl::ScopedShaderBinding use(program.Name());
  gl::ScopedUnitTexture fx(0, v.fxTex);
  gl::ScopedUnitTexture prev(1, v.prevAtlas);
  // Held in a named object because a discarded temporary would unbind the rows before the draw.
  const StateRowBinding rows = BindStateRows(v.rows, kAtlasRowUnits);
  program.SetFloat("aspect", v.aspect);
  quad.Draw();
}

}  // namespace orvo::debris
