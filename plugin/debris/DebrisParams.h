// The host parameters debris reads, made safe: hosts send NaN, infinities and
// values far outside the ranges.
#pragma once

namespace orvo::debris {

struct DebrisParams {
  float material = 0.0f;  // "Material" option value; "None" (0) by default
  float amount = 0.35f;   // "Debris", 0..1
  float collide = 1.0f;   // "Collide", 0..1
  float ground = 1.0f;    // "Ground", 0..1
  float inertia = 1.0f;   // "Inertia", 0..2
};

// A non-finite value counts as the parameter's default. Finite values outside
// the declared ranges pass through, as they reach every other reader ("Inertia"
// means the same here as to the physics field); only magnitudes beyond 1e6,
// where products in the simulation could overflow, are limited. "Material"
// keeps its value (the row choice clamps).
DebrisParams SanitiseDebrisParams(const DebrisParams& raw);

}  // namespace orvo::debris
