// The parameter values one frame is drawn with, read once at its start so
// that every group of the frame sees the same values and reads no parameter
// twice.
#pragma once

namespace orvo::fx {

struct FrameParams {
  // Masking: "Scope" (absent means "Person"), "Mask_Source", "Luma_Key".
  bool hasScope = false;
  float scope = 1.0f;
  float maskSource = 0.0f;
  float lumaKey = 0.12f;
  float edgeSmooth = 0.8f;  // "Edge_Smooth"
  // "Render_Scale" option value; absent means "Auto".
  bool hasRenderScale = false;
  float renderScale = 0.0f;
  // The framework's motion reveal asked for: it owns the motion parameters,
  // "Motion_Mode" > 0.5 and "Motion" > 0.001. One value for the stabiliser
  // and the main-variant choice.
  bool motionReveal = false;
  // The two fallback pairs: an effect without "Motion_Sens" or
  // "Motion_Decay" reaches the stabiliser and the fields with different
  // stand-ins; with the parameter both read its value.
  float stabMotionSens = 0.6f, fieldsMotionSens = 0.5f;
  float stabMotionDecay = 0.92f, fieldsMotionDecay = 0.9f;
  float inertia = 1.0f;  // "Inertia": the physics field, the main variant and the debris
  // Debris, raw as the host set them (sanitised where they are used).
  float material = 0.0f;  // "Material"
  float debris = 0.0f;    // "Debris"
  float collide = 1.0f;   // "Collide"
  float ground = 1.0f;    // "Ground"
  // "Delay" for the echo interval, when the effect has it.
  bool hasDelay = false;
  float delay = 0.0f;
  float studio3D = 0.0f;  // "Studio_3D"
  // "Volume_3D"; absent keeps the volume block.
  bool hasVolume3D = false;
  float volume3D = 1.0f;
};

}  // namespace orvo::fx
