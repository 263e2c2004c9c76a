#include "debris/DebrisParams.h"

#include <algorithm>
#include <cmath>

namespace orvo::debris {
namespace {
// Far beyond any setting that means something, and far enough below float
// overflow that the simulation's products of these values stay finite.
constexpr float kSafeMagnitude = 1e6f;

float Safe(float value, float fallback) {
  if (!std::isfinite(value)) return fallback;
  return std::clamp(value, -kSafeMagnitude, kSafeMagnitude);
}
}  // namespace

DebrisParams SanitiseDebrisParams(const DebrisParams& raw) {
  const DebrisParams defaults;
  DebrisParams p;
  p.material = std::isfinite(raw.material) ? raw.material : defaults.material;
  p.amount = Safe(raw.amount, defaults.amount);
  p.collide = Safe(raw.collide, defaults.collide);
  p.ground = Safe(raw.ground, defaults.ground);
  p.inertia = Safe(raw.inertia, defaults.inertia);
  return p;
}

}  // namespace orvo::debris
