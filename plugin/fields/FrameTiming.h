// Time-based factors of the field passes: the frame step taken from the host
// clock and the per-frame decay factors that keep their meaning at any rate.
#pragma once

namespace orvo::fields {

constexpr float kDefaultFrameDt = 1.f / 60.f;

// Seconds from the previous update to now: 1/60 without a valid previous time
// (none, or the clock did not advance / jumped back), else limited to 1/240..1/15.
float NextFrameStep(double lastFrameTime, double now);

// x^(60 * frameDt) in double precision: a factor per sixtieth of a second
// turned into the factor for one frame of frameDt seconds.
double PerFrameFactor(float perSixtieth, float frameDt);

// Blend weight of the current frame in the stabiliser: 1 - (0.9 ES)^(60 dt).
float StabiliserAmin(float edgeSmooth, float frameDt);
// The mask smoothing's weight: as the stabiliser's, but 1 (no smoothing) when
// "Edge_Smooth" is at most 0.001.
float MaskSmoothingAmin(float edgeSmooth, float frameDt);
// clamp(decay, 0, 0.999)^(60 dt), the fading of the motion histories per frame.
float MotionDecayPerFrame(float motionDecay, float frameDt);

}  // namespace orvo::fields
