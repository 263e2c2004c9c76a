// The main-program variant of a frame: each feature flag is the CPU twin of
// the uniform test that switches its block in the shader, on the same float
// values the program receives, so a left-out block is one that would not run.
#include "fx/FXBase.h"
#include "fx/SamplerUnits.h"
#include "gl/GL.h"
#include "gl/ScopedBindings.h"

orvo::fx::MainFeatures FXBase::MainFeaturesForFrame() const {
  orvo::fx::MainFeatures m;
  m.inertia = genericInertia_ && ParamValue("Inertia", 1.0f) > 0.0f;
  m.inertiaField =
      genericInertia_ && frame_.largeFrame && fields_ && fields_->InertiaPreRanThisFrame();
  m.relief = make3D_ && ParamValue("Studio_3D", 0.0f) > 0.001f;
  m.reveal = motionReveal_ && ParamValue("Motion_Mode", 0.0f) > 0.5f &&
             ParamValue("Motion", 1.0f) > 0.001f;
  // Written as the shader's early return is, so that NaN keeps the block.
  m.volume = !HasParam("Volume_3D") || !(ParamValue("Volume_3D", 1.0f) <= 0.001f);
  return m;
}

// The variant for the frame, current and with the standard and parameter
// uniforms sent; the full program (already set up by the frame step) when
// variants are off, the variant failed to build, or the variant is cold while
// the full program is warm: a cold variant's first draw makes the driver
// compile it, which would stall this frame, and the full program draws the
// same pixels. The cold variant is warmed on a later quiet frame.
orvo::gl::ShaderProgram& FXBase::MainProgramForFrame() {
  const orvo::fx::MainFeatures features = MainFeaturesForFrame();
  orvo::gl::ShaderProgram* variant = mainVariants_.Warm(features);
  if (!variant && mainVariants_.FallBackWhileCold() && shader_.Drawn()) {
    if (mainVariants_.Cold(features)) coldVariant_ = features;
  } else if (!variant) {
    variant = mainVariants_.Program(features, VertexShaderText(),
                                    [this] { return MainFragmentText(); });
  }
  orvo::gl::ShaderProgram& program = variant ? *variant : shader_;
  // Quiet: nothing changed since the previous frame and nothing compiles now.
  quietFrame_ = features.Index() == lastVariant_ && frame_.path == lastPath_ && program.Drawn();
  lastVariant_ = features.Index();
  lastPath_ = frame_.path;
  glUseProgram(program.Name());
  if (variant) {
    SendDefaultUniforms(*variant);
    SendParams(*variant);
  }
  return program;
}

// One program per quiet frame, most needed first: the full program (every
// cold variant's stand-in), the variant last drawn by it, the motion
// reveal's history program. The main pass's textures are bound, so the
// scratch draw meets the driver state of the real draws.
void FXBase::WarmUpOneProgram(const orvo::gl::ShaderProgram& current) {
  if (!warmUp_.Ready()) return;
  orvo::gl::ShaderProgram* program = nullptr;
  if (!shader_.Drawn()) {
    program = &shader_;
  } else if (coldVariant_) {
    const orvo::fx::MainFeatures features = *coldVariant_;
    coldVariant_.reset();
    if (mainVariants_.Cold(features)) {
      program = mainVariants_.Program(features, VertexShaderText(),
                                      [this] { return MainFragmentText(); });
    }
  }
  if (program) {
    const orvo::gl::RenderTarget& scratch = warmUp_.Scratch();
    orvo::gl::ScopedFBOBinding bind(scratch.Framebuffer(),
                                    orvo::gl::ScopedFBOBinding::RestorePrevious);
    glViewport(0, 0, scratch.Width(), scratch.Height());
    glUseProgram(program->Name());
    orvo::fx::AssignSamplerUnits(*program);
    quad_.Draw();
    program->MarkDrawn();
  } else if (!(motionReveal_ && fields_->WarmHistoryProgram(quad_, warmUp_.Scratch(),
                                                            warmUp_.ColourPlaceholder()))) {
    return;
  }
  glUseProgram(current.Name());
  if (frame_.path == orvo::fx::OutputPath::Direct)
    RestoreOutputViewport();
  else
    glViewport(0, 0, frame_.mainWidth, frame_.mainHeight);
}
