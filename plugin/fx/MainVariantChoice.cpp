// The main-program variant of a frame: each feature flag is the CPU twin of
// the uniform test that switches its block in the shader, on the same float
// values the program receives, so a left-out block is one that would not run.
#include <chrono>

#include "fx/FXBase.h"
#include "gl/GL.h"
#include "gl/ScopedBindings.h"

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
// variants are off, the variant failed to build, or the variant is cold: a
// cold variant's first draw makes the driver compile it, which would stall
// this frame, and the full program draws the same pixels. On an instance's
// first frame the full program is cold too, but it is the one program that
// stands in for every variant, so that frame compiles one main program, not
// two. The cold variant is warmed on a later quiet frame.
orvo::gl::ShaderProgram& FXBase::MainProgramForFrame() {
  const orvo::fx::MainFeatures features = MainFeaturesForFrame();
  orvo::gl::ShaderProgram* variant = mainVariants_.Warm(features);
  if (!variant && mainVariants_.Enabled() && warmUps_ != WarmUps::Off) {
    if (mainVariants_.Cold(features)) coldVariant_ = features;
  } else if (!variant) {
    variant =
        mainVariants_.Program(features, VertexShaderText(), [this] { return MainFragmentText(); });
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

void FXBase::WarmUpAfterMainDraw(const orvo::gl::ShaderProgram& current) {
  if (warmUps_ == WarmUps::Off || !warmUp_.Ready() || !(quietFrame_ || !openingWarmed_)) return;
  if (!openingWarmed_) {
    openingWarmed_ = true;
    openingThisFrame_ = true;
    debrisWarmPending_ = true;
    WarmUpOpening();
  } else if (debrisWarmPending_) {
    debrisWarmPending_ = false;
    WarmUpDebris();
  } else {
    WarmUpColdVariant();
  }
  glUseProgram(current.Name());
  if (frame_.path == orvo::fx::OutputPath::Direct)
    RestoreOutputViewport();
  else
    glViewport(0, 0, frame_.mainWidth, frame_.mainHeight);
}

// The first frame of an instance already compiles the frame's programs: it
// also takes those that a move can need, so that no move compiles any. The
// full program stands in for every cold variant; the stabiliser, the motion
// reveal's history program and the blit are drawn from stand-in textures; the
// debris programs, the largest of them, on the next quiet frame, so that no
// one frame pays for all. In a context where another instance did this, each
// is found drawn and skipped.
void FXBase::WarmUpOpening() {
  if (!shader_.Drawn()) warmCostMs_ = WarmMainProgram(shader_);
  fields_->WarmStabPrograms(quad_, warmUp_.Scratch(), warmUp_.ColourPlaceholder(),
                            motionReveal_);
  if (frame_.path != orvo::fx::OutputPath::Reduced && EnsureBlitProgram() &&
      !blitProgram_.Drawn()) {
    const orvo::gl::RenderTarget& scratch = warmUp_.Scratch();
    orvo::gl::ScopedFBOBinding bind(scratch.Framebuffer(),
                                    orvo::gl::ScopedFBOBinding::RestorePrevious);
    glViewport(0, 0, scratch.Width(), scratch.Height());
    orvo::gl::ScopedShaderBinding program(blitProgram_.Name());
    orvo::gl::ScopedUnitTexture source(0, warmUp_.ColourPlaceholder());
    quad_.Draw();
    blitProgram_.MarkDrawn();
  }
}

void FXBase::WarmUpDebris() {
  if (frame_.path != orvo::fx::OutputPath::Debris) {
    orvo::debris::DebrisWarmUp in;
    in.fxTex = warmUp_.ColourPlaceholder();
    in.physField = fields_->PhysFieldTexture();
    in.maskField = fields_->MaskFieldTexture();
    in.motionField = motionEnabled_ ? fields_->MotionFieldTexture() : 0u;
    in.framebuffer = warmUp_.Scratch().Framebuffer();
    in.outputWidth = frame_.outWidth;
    in.outputHeight = frame_.outHeight;
    debris_.WarmUp(in, quad_);
  }
}

// A cold variant is warmed over quiet frames, one step each: its build is
// started (without waiting where the driver compiles in parallel), and once
// it is over, the variant is drawn once. A step is taken only when the last
// warm-up step cost at most half of what a quiet frame spends up to its main
// draw: where the driver compiles machine code at the first draw on this
// thread (llvmpipe), that is longer than a frame, and the full program keeps
// drawing instead.
void FXBase::WarmUpColdVariant() {
  if (!coldVariant_) return;
  const orvo::fx::MainFeatures features = *coldVariant_;
  if (!mainVariants_.Cold(features)) {
    coldVariant_.reset();
    return;
  }
  const bool fits = warmCostMs_ >= 0.0 && warmCostMs_ <= 0.5 * quietFrameMs_;
  if (!fits && warmUps_ != WarmUps::Always) return;
  const auto start = std::chrono::steady_clock::now();
  if (!mainVariants_.Started(features)) {
    mainVariants_.Start(features, VertexShaderText(), [this] { return MainFragmentText(); });
    // Drawn on this frame when the build is already over (a driver that
    // compiles on this thread), else on a later quiet frame.
  }
  orvo::gl::ShaderProgram* program = mainVariants_.Finished(features);
  if (!program) {
    if (!mainVariants_.Cold(features)) coldVariant_.reset();  // the build failed
    warmCostMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return;
  }
  coldVariant_.reset();
  WarmMainProgram(*program);
  warmCostMs_ =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double FXBase::WarmMainProgram(orvo::gl::ShaderProgram& program) {
  const auto start = std::chrono::steady_clock::now();
  const orvo::gl::RenderTarget& scratch = warmUp_.Scratch();
  orvo::gl::ScopedFBOBinding bind(scratch.Framebuffer(),
                                  orvo::gl::ScopedFBOBinding::RestorePrevious);
  glViewport(0, 0, scratch.Width(), scratch.Height());
  glUseProgram(program.Name());
  quad_.Draw();
  program.MarkDrawn();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}
