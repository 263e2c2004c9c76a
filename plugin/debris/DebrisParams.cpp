#include "debris/DebrisParams.h"

#include <algorithm>
#include <cmath>

namespace orvo::debris {
namespace {
float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
}  // namespace

DebrisParams SanitiseDebrisParams(const DebrisParams& raw) {
  const DebrisParams defaults;
  DebrisParams p;
  p.material = Finite(raw.material, defaults.material);
  p.amount = std::clamp(Finite(raw.amount, defaults.amount), 0.0f, 1.0f);
  p.collide = std::clamp(Finite(raw.collide, defaults.collide), 0.0f, 1.0f);
  p.ground = std::clamp(Finite(raw.ground, defaults.ground), 0.0f, 1.0f);
  p.inertia = std::clamp(Finite(raw.inertia, defaults.inertia), 0.0f, 2.0f);
  return p;
}

}  // namespace orvo::debris
