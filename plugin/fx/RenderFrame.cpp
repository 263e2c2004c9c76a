// The frame schedule: the host's input becomes one output frame through the
// groups "stab", "fields", "hist", "pre", "state", "main", "blit", "debris".
#include <algorithm>
#include <cmath>

#include "fx/FXBase.h"
#include "fx/diagnostics/PassTimers.h"
#include "gl/GL.h"
#include "gl/Report.h"
#include "gl/SamplerUnits.h"
#include "gl/ScopedBindings.h"
#include "orvo_core_texts.h"

using orvo::fx::OutputPath;
using orvo::fx::SharedTargetRegistry;

// Runs the whole schedule on frame_, which BeginFrame fills and the groups then read and extend.
// When BeginFrame refuses the input, no group runs and no timer starts.
FFResult FXBase::RenderFrame(ProcessOpenGLStruct* record, const orvo::fx::HostFrameState& host) {
  if (!BeginFrame(record, host)) return FF_FAIL;
  PerfFrameStart();
  // Each group under its timer, in frame order.
  using Group = void (FXBase::*)();
  // The order carries data: the stabiliser sets the frameInput that the fields and the main pass
  // sample, and the main group picks the path on which the blit depends.
  static constexpr struct {
    orvo::fx::PassGroup timer;
    Group run;
  } kGroups[] = {
      {orvo::fx::kStab, &FXBase::RunStabiliser}, {orvo::fx::kFields, &FXBase::RunFields},
      {orvo::fx::kHist, &FXBase::RunHistory},    {orvo::fx::kPre, &FXBase::RunPre},
      {orvo::fx::kState, &FXBase::RunState},     {orvo::fx::kMain, &FXBase::RunMain},
      {orvo::fx::kBlit, &FXBase::RunBlit},       {orvo::fx::kDebris, &FXBase::RunDebris},
  };
  for (const auto& group : kGroups) {
    orvo::fx::PassTimerBegin(group.timer);
    (this->*group.run)();
  }
  orvo::fx::PassTimerReport();
  PerfFrameEnd(frame_.outWidth, frame_.outHeight, frame_.renderScale);
  glActiveTexture(GL_TEXTURE1);
  return FF_SUCCESS;
}

// Checks the input and works out the values of the frame that don't depend on a draw. On false the
// caller must not run the groups, as frame_ may be only partly updated.
bool FXBase::BeginFrame(ProcessOpenGLStruct* record, const orvo::fx::HostFrameState& host) {
  if (!fields_ || !record || record->numInputTextures < 1 || !record->inputTextures ||
      !record->inputTextures[0])
    return false;
  const FFGLTextureStruct& input = *record->inputTextures[0];
  // An image larger than its texture, or an empty one, cannot be sampled.
  if (input.Width == 0 || input.Height == 0 || input.HardwareWidth < input.Width ||
      input.HardwareHeight < input.Height || input.Handle == 0)
    return false;

  FrameValues& f = frame_;
  f.input = input;
  f.viewportWidth = static_cast<int>(std::max(1u, Viewport().width));
  f.viewportHeight = static_cast<int>(std::max(1u, Viewport().height));
  f.fieldHeight = orvo::fx::FieldHeightFor(Viewport().width, Viewport().height);
  // The image may fill only part of its texture: 1920 texels in a texture 2048 wide give 0.9375,
  // the largest coordinate that still belongs to the image. The check above keeps this at or below
  // 1 and the divisor above zero.
  f.maxUV[0] = static_cast<float>(input.Width) / static_cast<float>(input.HardwareWidth);
  f.maxUV[1] = static_cast<float>(input.Height) / static_cast<float>(input.HardwareHeight);
  f.fieldTexel[0] = 1.0f / static_cast<float>(orvo::fx::kFieldWidth);
  f.fieldTexel[1] = 1.0f / static_cast<float>(f.fieldHeight);

  if (!fields_->EnsureFieldTargets(orvo::fx::kFieldWidth, f.fieldHeight)) return false;

  ReadFrameParams();
  const orvo::fx::FrameParams& p = f.params;
  f.maskMode = p.maskSource;
  // A scope below one half overrides the chosen mask source with mode 2; an effect without the
  // scope parameter keeps its own choice.
  if (p.hasScope && p.scope < 0.5f) f.maskMode = 2.0f;
  f.lumaKey = p.lumaKey;

  f.outX = host.viewport[0];
  f.outY = host.viewport[1];
  f.outWidth = host.viewport[2];
  f.outHeight = host.viewport[3];
  f.hostFramebuffer = host.drawFramebuffer;

  f.renderScale =
      orvo::fx::RenderScaleFor(p.hasRenderScale, p.renderScale, f.outWidth, f.outHeight);
  f.renderWidth = orvo::fx::RenderSizeFor(f.outWidth, f.renderScale);
  f.renderHeight = orvo::fx::RenderSizeFor(f.outHeight, f.renderScale);
  f.renderHeightUnclamped =
      static_cast<int>(std::round(static_cast<float>(f.outHeight) * f.renderScale));
  // Multiplied as doubles because the pixel count of two large int sizes could overflow an int.
  // Effects without generic inertia never count as large, whatever their size.
  f.largeFrame =
      genericInertia_ && static_cast<double>(f.renderWidth) * static_cast<double>(f.renderHeight) >
                             orvo::fx::kLargeFramePixels;
  // Starts as the host's own texture; the stabiliser replaces it with the texture it returns.
  f.frameInput = input.Handle;
  f.mainWidth = f.mainHeight = 0;
  return true;
}

void FXBase::RunStabiliser() {
  FrameValues& f = frame_;
  const orvo::fx::FrameParams& p = f.params;
  orvo::fields::StabInputs in;
  in.hostInput = f.input.Handle;
  in.hardwareWidth = static_cast<int>(f.input.HardwareWidth);
  in.hardwareHeight = static_cast<int>(f.input.HardwareHeight);
  in.reducedScale = orvo::fx::IsReducedScale(f.renderScale);
  in.renderWidth = f.renderWidth;
  in.renderHeight = f.renderHeight;
  // Without a scope parameter the person scope is on, in line with the mask mode, which is
  // overridden only when that parameter exists and is below one half.
  in.personScope = !p.hasScope || p.scope >= 0.5f;
  in.edgeSmooth = p.edgeSmooth;
  in.motionOn = motionEnabled_ && p.motionReveal;
  in.motionSens = p.stabMotionSens;
  in.motionDecay = p.stabMotionDecay;
  // Kept in the frame for later groups; RunFields takes its edge smoothing from here, so the
  // stabiliser has to run first.
  f.personScope = in.personScope;
  f.edgeSmooth = in.edgeSmooth;
  f.frameInput = fields_->RunStab(in, quad_);
}

void FXBase::RunFields() {
  FrameValues& f = frame_;
  orvo::fields::FieldsInputs in;
  in.frameInput = f.frameInput;
  in.maxUV[0] = f.maxUV[0];
  in.maxUV[1] = f.maxUV[1];
  in.maskMode = f.maskMode;
  in.lumaKey = f.lumaKey;
  in.edgeSmooth = f.edgeSmooth;
  in.motionSens = f.params.fieldsMotionSens;
  in.motionDecay = f.params.fieldsMotionDecay;
  in.hostTime = HostTime();
  in.inertia = f.params.inertia;
  in.largeFrame = f.largeFrame;
  // Height over width, so a 1920 by 1080 viewport gives 0.5625.
  in.aspYX =
      static_cast<float>(f.viewportHeight) / static_cast<float>(std::max(1, f.viewportWidth));
  fields_->RunFields(in, quad_);
  fields_->MarkFieldProgramsDrawn();
  RestoreOutputViewport();
  glUseProgram(0);
  AfterFields();
}

// Compiles the blit on first need. A failure is remembered, so later frames neither compile it
// again nor repeat the report, and RunMain falls back to full size.
bool FXBase::EnsureBlitProgram() {
  if (blitProgram_.IsReady()) return true;
  if (blitFailed_) return false;
  const char* fragment = blitFragmentText_ ? blitFragmentText_ : orvo::glsl::kBlitFS;
  if (blitProgram_.Compile(orvo::glsl::kPassVS, fragment)) {
    orvo::gl::SetSamplerUnits(blitProgram_, {{"src", 0}});
  } else {
    blitFailed_ = true;
    orvo::gl::ReportDegradation("Render scale", "the blit program did not compile; frames are "
                                                "drawn at full size");
  }
  return blitProgram_.IsReady();
}

// Settles where the main pass draws, then draws it. Debris comes first: the reduced target is
// tried only when debris is not wanted or could not be secured.
void FXBase::RunMain() {
  FrameValues& f = frame_;
  orvo::debris::DebrisParams raw;
  raw.material = f.params.material;
  raw.amount = f.params.debris;
  f.debris = orvo::debris::SanitiseDebrisParams(raw);
  const float material = f.debris.material;
  const float debris = f.debris.amount;
  const bool debrisReady = orvo::fx::WantsDebris(material, debris) && SecureDebris();
  bool reducedReady = false;
  if (!(orvo::fx::WantsDebris(material, debris) && debrisReady) &&
      orvo::fx::IsReducedScale(f.renderScale)) {
    // The blit program is asked for first, so that no shared target is acquired for an image that
    // could not be brought to the output.
    reducedReady = EnsureBlitProgram() &&
                   SharedTargetRegistry::AcquireShared(reducedTarget_,
                                                       static_cast<std::uint32_t>(f.renderWidth),
                                                       static_cast<std::uint32_t>(f.renderHeight));
    // Only a missing target is reported here, since EnsureBlitProgram reports its own failure.
    if (!reducedReady && blitProgram_.IsReady())
      orvo::gl::ReportDegradation("Render scale", "the reduced intermediate cannot be made; "
                                                  "drawn at full size, tried again each frame");
  }
  f.path = orvo::fx::ChooseOutputPath(material, debris, debrisReady, f.renderScale, reducedReady);

  if (f.path == OutputPath::Direct) {
    f.mainWidth = f.mainHeight = 0;
    DrawMainPass();
    return;
  }
  const orvo::gl::RenderTarget* target =
      f.path == OutputPath::Reduced ? reducedTarget_.Target() : debrisTarget_.Target();
  f.mainWidth = target->Width();
  f.mainHeight = target->Height();
  // The binding lasts until this function returns, so the previous framebuffer is back before the
  // blit or debris group draws.
  orvo::gl::ScopedFBOBinding bind(target->Framebuffer(),
                                  orvo::gl::ScopedFBOBinding::RestorePrevious);
  glViewport(0, 0, f.mainWidth, f.mainHeight);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  DrawMainPass();
}

// Stretches the reduced image over the output viewport. On the other paths there is nothing to do,
// and the reduced target may not even exist.
void FXBase::RunBlit() {
  if (frame_.path != OutputPath::Reduced) return;
  RestoreOutputViewport();
  orvo::gl::ScopedShaderBinding program(blitProgram_.Name());
  orvo::gl::ScopedUnitTexture source(0, reducedTarget_.Target()->Texture());
  quad_.Draw();
  blitProgram_.MarkDrawn();
}

// Expects the target framebuffer to be bound and frame_.path to be decided, because the choice of
// program and the resolution uniform both read the path.
void FXBase::DrawMainPass() {
  using orvo::gl::ScopedUnitTexture;
  FrameValues& f = frame_;
  // Made on the first frame, not at set-up; optional: without them programs
  // compile on their first use, as they would anyway.
  readiness_.Inputs().Ensure();
  // Leaves the returned program in use, so the uniforms below must be set on this one, be it a
  // variant or the full program.
  orvo::gl::ShaderProgram& program = MainProgramForFrame();

  program.SetFloat2("maxUV", f.maxUV[0], f.maxUV[1]);
  program.SetFloat2("fieldTexel", f.fieldTexel[0], f.fieldTexel[1]);
  if (f.path != OutputPath::Direct)
    program.SetFloat2("resolution", static_cast<float>(f.mainWidth),
                      static_cast<float>(f.mainHeight));

  const float phase = BarPhase();
  // A fall of more than half a bar is taken as a wrap: with 3 bars counted, going from 0.98 to
  // 0.02 moves the clock from 3.98 to 4.02. A small step back, such as 0.40 to 0.38, adds no bar.
  if (phase < previousPhase_ - 0.5f) beatBars_ += 1.0f;
  previousPhase_ = phase;
  program.SetFloat("beatClock", beatBars_ + phase);

  // These bindings hold until the function ends, so the main programs warmed by TakeReadySteps
  // draw with the same textures; WarmMainProgram binds none itself.
  ScopedUnitTexture input(0, f.frameInput);
  ScopedUnitTexture mask(1, fields_->MaskFieldTexture());
  ScopedUnitTexture motion(3, fields_->MotionFieldTexture());
  ScopedUnitTexture phys(5, fields_->PhysFieldTexture());
  // The same test sets the inertiaField feature, so the uniform and the chosen variant agree on
  // whether the field is read.
  const bool inertiaPre = genericInertia_ && f.largeFrame && fields_->InertiaPreRanThisFrame();
  // An absent field's unit holds a placeholder of its format, so that the
  // driver compiles the same code for the program with the field on or off.
  const unsigned inertiaTexture =
      inertiaPre ? fields_->InertiaFieldTexture() : readiness_.Inputs().FieldPlaceholder();
  ScopedUnitTexture inertia(15, genericInertia_ ? inertiaTexture : 0u);
  if (genericInertia_) program.SetFloat("fxInertiaPre", inertiaPre ? 1.0f : 0.0f);
  const unsigned revealTexture = fields_->RevealFieldTexture();
  ScopedUnitTexture reveal(
      6, motionReveal_ ? (revealTexture ? revealTexture : readiness_.Inputs().ColourPlaceholder())
                       : 0u);
  orvo::fx::MainPassMemories memories(*memories_, program, HostTime());

  BeforeMainDraw();
  quad_.Draw();
  // Marked only after the real draw; from then on Warm can hand a variant out at once and Cold no
  // longer asks for it.
  program.MarkDrawn();
  AfterMainDraw();
  // Comes last because the steps switch program, viewport and framebuffer for their own draws; the
  // frame's image is already drawn by then.
  TakeReadySteps(program);
}
