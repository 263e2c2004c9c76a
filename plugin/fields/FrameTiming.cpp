// Frame step and per-frame decay factors of the analysis fields.
#include "fields/FrameTiming.h"

#include <algorithm>
#include <cmath>

namespace orvo::fields {

float NextFrameStep(double lastFrameTime, double now) {
  if (!std::isfinite(lastFrameTime) || !std::isfinite(now) || lastFrameTime < 0.0 ||
      lastFrameTime >= now)
    return kDefaultFrameDt;
  const double step = std::clamp(now - lastFrameTime, 1.0 / 240.0, 1.0 / 15.0);
  return static_cast<float>(step);
}

double PerFrameFactor(float perSixtieth, float frameDt) {
  const float exponent = 60.f * frameDt;
  return std::pow(static_cast<double>(perSixtieth), static_cast<double>(exponent));
}

float StabiliserAmin(float edgeSmooth, float frameDt) {
  // A negative base would make the power NaN; hosts send 0..1 anyway.
  const double keep = PerFrameFactor(std::max(0.f, 0.9f * edgeSmooth), frameDt);
  return static_cast<float>(1.0 - keep);
}

float MaskSmoothingAmin(float edgeSmooth, float frameDt) {
  if (edgeSmooth <= 0.001f) return 1.f;
  return StabiliserAmin(edgeSmooth, frameDt);
}

float MotionDecayPerFrame(float motionDecay, float frameDt) {
  return static_cast<float>(PerFrameFactor(std::clamp(motionDecay, 0.f, 0.999f), frameDt));
}

}  // namespace orvo::fields
