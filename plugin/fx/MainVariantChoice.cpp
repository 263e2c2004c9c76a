// The main-program variant of a frame: each feature flag is the CPU twin of
// the uniform test that switches its block in the shader, on the same float
// values the program receives, so a left-out block is one that would not run.
#include "fx/FXBase.h"
#include "gl/GL.h"

orvo::fx::MainFeatures FXBase::MainFeaturesForFrame() const {
  orvo::fx::MainFeatures m;
  const orvo::fx::FrameParams& p = frame_.params;
  m.inertia = genericInertia_ && p.inertia > 0.0f;
  m.inertiaField =
      genericInertia_ && frame_.largeFrame && fields_ && fields_->InertiaPreRanThisFrame();
  m.relief = make3D_ && p.studio3D > 0.001f;
  m.reveal = p.motionReveal;
  // Written as the shader's early return is, so that NaN keeps the block.
  m.volume = !p.hasVolume3D || !(p.volume3D <= 0.001f);
  return m;
}

// The variant for the frame, current and with the standard and parameter
// uniforms sent; the full program (already set up by the frame step) when
// variants are off or the variant failed to build.
orvo::gl::ShaderProgram& FXBase::MainProgramForFrame() {
  orvo::gl::ShaderProgram* variant = mainVariants_.Program(
      MainFeaturesForFrame(), VertexShaderText(), [this] { return MainFragmentText(); });
  if (!variant) {
    glUseProgram(shader_.Name());
    return shader_;
  }
  glUseProgram(variant->Name());
  SendDefaultUniforms(*variant);
  SendParams(*variant);
  return *variant;
}
