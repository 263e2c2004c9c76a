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

void SetPieceReachUniforms(gl::ShaderProgram& program, float aspect, float lastDt,
                           const MaterialPreset& preset) {
  program.SetFloat("aspect", aspect);
  program.SetFloat("lastDt", lastDt);
  program.SetFloat("mStretch", preset.mStretch);
  program.SetFloat("mExpand", preset.mExpand);
  program.SetFloat("mFlutA", preset.mFlutA);
}

void DrawTileBins(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                  const gl::RenderTarget& bins, const TileBinValues& v) {
  gl::ScopedFBOBinding bind(bins.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
  glViewport(0, 0, bins.Width(), bins.Height());
  gl::ScopedShaderBinding use(program.Name());
  const StateRowBinding rows = BindStateRows(v.rows, kTileBinRowUnits);
  SetPieceReachUniforms(program, v.aspect, v.lastDt, *v.preset);
  program.SetInt("tilePixels", kTilePixels);
  glUniform2i(program.UniformLocation("outputSize"), v.outputSize[0], v.outputSize[1]);
  quad.Draw();
}

}  // namespace orvo::debris
