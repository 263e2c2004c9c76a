// The tile bins: one small draw, a texel per output tile, before the
// compositing, so that each pixel visits only the pieces near it.
#include "debris/DebrisPasses.h"
#include "gl/GL.h"
#include "gl/ScopedBindings.h"

namespace orvo::debris {

void DrawTileBins(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                  const gl::RenderTarget& bins, const TileBinValues& v) {
  const MaterialPreset& p = *v.preset;
  gl::ScopedFBOBinding bind(bins.Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
  glViewport(0, 0, bins.Width(), bins.Height());
  gl::ScopedShaderBinding use(program.Name());
  gl::ScopedUnitTexture s0(0, v.rows[0]);
  gl::ScopedUnitTexture s1(1, v.rows[1]);
  gl::ScopedUnitTexture s2(2, v.rows[2]);
  gl::ScopedUnitTexture s3(3, v.rows[3]);
  program.SetInt("s0Tex", 0);
  program.SetInt("s1Tex", 1);
  program.SetInt("s2Tex", 2);
  program.SetInt("s3Tex", 3);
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
