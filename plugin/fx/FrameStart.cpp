// What a frame fixes at its start besides the frame record: the parameter
// values, read once; and the output rectangle the passes return to.
#include "fx/FXBase.h"
#include "gl/GL.h"

void FXBase::ReadFrameParams() {
  orvo::fx::FrameParams& p = frame_.params;
  p.hasScope = HasParam("Scope");
  p.scope = ParamValue("Scope", 1.0f);
  p.maskSource = ParamValue("Mask_Source", 0.0f);
  p.lumaKey = ParamValue("Luma_Key", 0.12f);
  p.edgeSmooth = ParamValue("Edge_Smooth", 0.8f);
  p.hasRenderScale = HasParam("Render_Scale");
  p.renderScale = ParamValue("Render_Scale", 0.0f);
  // A missing "Motion_Mode" reads 0 and keeps the reveal off, while a missing "Motion" reads 1 and
  // does not block it. NaN in either fails its comparison, so the reveal is off.
  p.motionReveal = motionReveal_ && ParamValue("Motion_Mode", 0.0f) > 0.5f &&
                   ParamValue("Motion", 1.0f) > 0.001f;
  if (const auto sens = GetParam("Motion_Sens")) {
    p.stabMotionSens = p.fieldsMotionSens = sens->GetValue();
  } else {
    // Both values are assigned here too, so the pair does not depend on what p held before.
    p.stabMotionSens = 0.6f;
    p.fieldsMotionSens = 0.5f;
  }
  if (const auto decay = GetParam("Motion_Decay")) {
    p.stabMotionDecay = p.fieldsMotionDecay = decay->GetValue();
  } else {
    p.stabMotionDecay = 0.92f;
    p.fieldsMotionDecay = 0.9f;
  }
  p.inertia = ParamValue("Inertia", 1.0f);
  p.material = ParamValue("Material", 0.0f);
  p.debris = ParamValue("Debris", 0.0f);
  p.collide = ParamValue("Collide", 1.0f);
  p.ground = ParamValue("Ground", 1.0f);
  // A missing "Delay" and one set to 0 both read 0 below; only this flag tells them apart for the
  // echo interval.
  p.hasDelay = HasParam("Delay");
  p.delay = ParamValue("Delay", 0.0f);
  p.studio3D = ParamValue("Studio_3D", 0.0f);
  p.hasVolume3D = HasParam("Volume_3D");
  p.volume3D = ParamValue("Volume_3D", 1.0f);
}

bool FXBase::HasParam(const char* name) const { return GetParam(name) != nullptr; }

// The fallback covers a missing parameter only: a value of 0 is returned as 0, and nothing is
// clamped here.
float FXBase::ParamValue(const char* name, float fallback) const {
  const auto param = GetParam(name);
  return param ? param->GetValue() : fallback;
}

// Needs the frame's output rectangle to be set already.
void FXBase::RestoreOutputViewport() const {
  glViewport(frame_.outX, frame_.outY, frame_.outWidth, frame_.outHeight);
}
