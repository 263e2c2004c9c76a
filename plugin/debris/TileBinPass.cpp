// The tile bins: one small draw, a texel per output tile, before the
// compositing, so that each pixel visits only the pieces near it.
#include "debris/DebrisPasses.h"
#include "gl/GL.h"
#include "gl/SamplerUnits.h"
#include "gl/ScopedBindings.h"

namespace orvo::debris {

void SetTileBinSamplers(gl::ShaderProgram& program) {
  SetStateRowSamplers(program, kTileBinRowUnits);
}

void DrawTileBins(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                  const gl::RenderTarget& bins, const TileBinValues& v) {
  const MaterialPreset& p = *v.preset;
  gl::ScopedFBOBinding bind(bins.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
  glViewport(0, 0, bins.Width(), bins.Height());
  gl::ScopedShaderBinding use(program.Name());
  const StateRowBinding rows = BindStateRows(v.rows, kTileBinRowUnits);
  program.SetFloat("aspect", v.aspect);
  program.SetFloat("lastDt", v.lastDt);
  program.SetFloat("mStretch", p.mStretch);
  program.SetFloat("mExpand", p.mExpand);
  program.SetFloat("mFlutA", p.mFlutA);
  program.SetInt("tilePixels", kTilePixels);
  glUniform2i(program.UniformLocation("outputSize"), v.outputSize[0], v.outputSize[1]);
  quad.Draw();
}

}  // namespace orvo::debris
