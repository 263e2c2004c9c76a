// The compositing: one full-screen draw into the host's framebuffer over the
// output rectangle; it also scales the reduced-size effect image up.
#include "debris/DebrisPasses.h"
#include "gl/GL.h"
#include "gl/SamplerUnits.h"
#include "gl/ScopedBindings.h"

namespace orvo::debris {

// These units must agree with the ones DrawComposite binds: 0, 1 and 6 here, the state rows
// through the shared kCompositeRowUnits.
void SetCompositeSamplers(gl::ShaderProgram& program) {
  SetStateRowSamplers(program, kCompositeRowUnits);
  gl::SetSamplerUnits(program, {{"fxTex", 0}, {"atlasTex", 1}, {"tileBins", 6}});
}

void DrawComposite(gl::ShaderProgram& program, const gl::ScreenQuad& quad,
                   const CompositeValues& v) {
  // The preset is dereferenced unchecked, so the caller must set it.
  const MaterialPreset& p = *v.preset;
  gl::ScopedFBOBinding bind(v.framebuffer, gl::ScopedFBOBinding::RestorePrevious);
  glViewport(v.viewport[0], v.viewport[1], v.viewport[2], v.viewport[3]);
  // The program has to be current before the uniforms below: glUniform2i writes to whichever
  // program is in use.
  gl::ScopedShaderBinding use(program.Name());
  gl::ScopedUnitTexture fx(0, v.fxTex);
  gl::ScopedUnitTexture atlas(1, v.atlas);
  // Named so that it lives until after the draw.
  const StateRowBinding rows = BindStateRows(v.rows, kCompositeRowUnits);
  SetPieceReachUniforms(program, v.aspect, v.lastDt, p);
  program.SetFloat("ptime", v.ptime);
  program.SetFloat("mLife", p.mLife);
  program.SetFloat("mTwinkle", p.mTwinkle);
  program.SetFloat("mAdditive", p.mAdditive);
  program.SetFloat("mQuant", p.mQuant);
  program.SetFloat("mFlutW", p.mFlutW);
  program.SetInt("mShape", p.mShape);
  gl::ScopedUnitTexture bins(6, v.tileBins);
  // Without a bin texture the tile uniforms keep their earlier values.
  if (v.tileBins != 0) {
    program.SetInt("tilePixels", kTilePixels);
    // The origin is the viewport's lower-left corner in framebuffer pixels, which need not be 0,
    // 0.
    glUniform2i(program.UniformLocation("tileOrigin"), v.viewport[0], v.viewport[1]);
  }
  quad.Draw();
}

}  // namespace orvo::debris
