// The main-program variant of a frame: each feature flag is the CPU twin of
// the uniform test that switches its block in the shader, on the same float
// values the program receives, so a left-out block is one that would not run.
#include <chrono>
#include <iterator>

#include "fx/FXBase.h"
#include "gl/GL.h"
#include "gl/ScopedBindings.h"

namespace {

// A warm-up step waiting for the stand-in's time takes at most this share of it.
constexpr double kStandInShare = 8.0;

}  // namespace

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
  // The first frame of a move (a parameter or a size changed) is never quiet,
  // even when the move keeps the variant; frames of a parameter the host
  // animates continuously may be.
  const bool moved = FrameMoved();
  const bool moveStarts = moved && !previousFrameMoved_;
  previousFrameMoved_ = moved;
  quietFrame_ = features.Index() == lastVariant_ && frame_.path == lastPath_ &&
                program.Drawn() && !moveStarts;
  lastVariant_ = features.Index();
  lastPath_ = frame_.path;
  glUseProgram(program.Name());
  if (variant) {
    SendDefaultUniforms(*variant);
    SendParams(*variant);
  }
  return program;
}

bool FXBase::FrameMoved() {
  const auto& params = Params();
  const float sizes[] = {static_cast<float>(frame_.outWidth), static_cast<float>(frame_.outHeight),
                         static_cast<float>(frame_.input.Width),
                         static_cast<float>(frame_.input.Height)};
  bool moved = lastParamValues_.size() != params.size() + std::size(sizes);
  lastParamValues_.resize(params.size() + std::size(sizes));
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    moved = moved || sizes[i] != lastParamValues_[params.size() + i];
    lastParamValues_[params.size() + i] = sizes[i];
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    const float value = params[i]->StoredValue();
    moved = moved || !(value == lastParamValues_[i]);
    lastParamValues_[i] = value;
  }
  return moved;
}

void FXBase::WarmUpAfterMainDraw(const orvo::gl::ShaderProgram& current) {
  if (warmUps_ == WarmUps::Off || !warmUp_.Ready() || !(quietFrame_ || !openingWarmed_)) return;
  if (!openingWarmed_) {
    openingWarmed_ = true;
    openingThisFrame_ = true;
    nextWarmUp_ = AheadStep::Stab;
    WarmUpOpening();
  } else if (!WarmUpNextAhead()) {
    WarmUpColdVariant();
  }
  glUseProgram(current.Name());
  if (frame_.path == orvo::fx::OutputPath::Direct)
    RestoreOutputViewport();
  else
    glViewport(0, 0, frame_.mainWidth, frame_.mainHeight);
}

// The first frame of an instance already compiles the frame's programs: the
// full main program, which stands in for every cold variant, and the blit.
// The other programs a move can need are drawn from stand-in textures on the
// quiet frames after it, one step each, so that no one frame pays for all:
// the stabiliser with the motion reveal's history program, then the debris
// programs, the largest of them. In a context where another instance did
// this, each is found drawn and skipped.
void FXBase::WarmUpOpening() {
  if (!shader_.Drawn()) shader_.RecordFirstDraw(WarmMainProgram(shader_));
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

// Takes the next step of the opening's that has something to draw; false
// when none had.
bool FXBase::WarmUpNextAhead() {
  while (nextWarmUp_ != AheadStep::Done) {
    const AheadStep step = nextWarmUp_;
    nextWarmUp_ = step == AheadStep::Stab ? AheadStep::Debris : AheadStep::Done;
    const bool drew = step == AheadStep::Stab
                          ? fields_->WarmStabPrograms(quad_, warmUp_.Scratch(),
                                                      warmUp_.ColourPlaceholder(), motionReveal_)
                          : WarmUpDebris();
    if (drew) return true;
  }
  return false;
}

bool FXBase::WarmUpDebris() {
  if (frame_.path == orvo::fx::OutputPath::Debris) return false;
  orvo::debris::DebrisWarmUp in;
  in.fxTex = warmUp_.ColourPlaceholder();
  in.physField = fields_->PhysFieldTexture();
  in.maskField = fields_->MaskFieldTexture();
  in.motionField = motionEnabled_ ? fields_->MotionFieldTexture() : 0u;
  in.framebuffer = warmUp_.Scratch().Framebuffer();
  in.outputWidth = frame_.outWidth;
  in.outputHeight = frame_.outHeight;
  return debris_.WarmUp(in, quad_);
}

// A cold variant is warmed over quiet frames, one step each: its build is
// started (without waiting where the driver compiles in parallel), and once
// it is over, the variant is drawn once. A step is taken when it is expected
// to fit: in half a frame call, or in the time the host's thread idles
// between calls, or, where neither ever holds (llvmpipe compiles machine code
// at the first draw on this thread, longer than a frame, and a host that
// renders as fast as it can leaves no room), in an eighth of the frame time
// the full program has stood in since: the one stall is then small beside
// what the stand-in costs, frame after frame, from then on.
void FXBase::WarmUpColdVariant() {
  if (!coldVariant_) return;
  const orvo::fx::MainFeatures features = *coldVariant_;
  if (!mainVariants_.Cold(features)) {
    coldVariant_.reset();
    return;
  }
  standInMs_ += cadence_.LastFrameMs();
  const double estimate = VariantWarmUpEstimateMs();
  const bool fits = estimate >= 0.0 && (estimate <= 0.5 * cadence_.FrameMs() ||
                                        estimate <= cadence_.RoomMs() ||
                                        estimate <= standInMs_ / kStandInShare);
  if (!fits && warmUps_ != WarmUps::Always) return;
  standInMs_ = 0.0;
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
  program->RecordFirstDraw(warmCostMs_);
}

// This instance's last step when it took one; else the most a variant it
// holds cost in this context; else what the full program cost, whose text
// holds every variant's.
double FXBase::VariantWarmUpEstimateMs() const {
  if (warmCostMs_ >= 0.0) return warmCostMs_;
  const double variant = mainVariants_.MeasuredWarmUpMs();
  return variant >= 0.0 ? variant : shader_.WarmUpMs();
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
