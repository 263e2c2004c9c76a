// The debris side of the frame schedule: securing the debris resources at the
// start of "main", and the "debris" group (simulation, atlas, compositing).
#include <cstdint>

#include "fx/FXBase.h"
#include "gl/GL.h"
#include "gl/Report.h"

// Programs and state rows once per context, the intermediate at Wr x Hr from
// the registry. Anything missing switches debris off for this frame.
bool FXBase::SecureDebris() {
  if (!debris_.Ensure()) return false;
  if (orvo::fx::SharedTargetRegistry::AcquireShared(
          debrisTarget_, static_cast<std::uint32_t>(frame_.renderWidth),
          static_cast<std::uint32_t>(frame_.renderHeight)))
    return true;
  orvo::gl::ReportDegradation("Debris",
                              "its intermediate at the render size cannot be made; tried again "
                              "each frame");
  return false;
}

void FXBase::RunDebris() {
  FrameValues& f = frame_;
  if (f.path != orvo::fx::OutputPath::Debris) return;
  orvo::debris::DebrisParams raw = f.debris;
  raw.collide = f.params.collide;
  raw.ground = f.params.ground;
  raw.inertia = f.params.inertia;
  f.debris = orvo::debris::SanitiseDebrisParams(raw);

  orvo::debris::DebrisFrame d;
  const orvo::gl::RenderTarget* fx = debrisTarget_.Target();
  d.fxTex = fx->Texture();
  d.fxWidth = fx->Width();
  d.fxHeight = fx->Height();
  d.physField = fields_->PhysFieldTexture();
  d.maskField = fields_->MaskFieldTexture();
  d.motionField = motionEnabled_ ? fields_->MotionFieldTexture() : 0u;
  d.frameDt = fields_->FrameDt();
  d.params = f.debris;
  d.defaultRow = defaultMaterial_;
  d.framebuffer = f.hostFramebuffer;
  d.viewport[0] = f.outX;
  d.viewport[1] = f.outY;
  d.viewport[2] = f.outWidth;
  d.viewport[3] = f.outHeight;
  // Programs compiled on first use (nothing drawn ahead), or on the
  // instance's first frame, which compiles its programs anyway.
  d.mayCompileShape = !readiness_.Ahead() || readiness_.FirstFrame();
  d.scratchFramebuffer = readiness_.Ahead() && readiness_.Inputs().Ready()
                             ? readiness_.Inputs().Scratch().Framebuffer()
                             : 0u;
  RestoreOutputViewport();
  debris_.Run(d, quad_);
}
