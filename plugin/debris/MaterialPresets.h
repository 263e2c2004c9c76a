// The ten debris materials: one constant row of simulation and look values per
// "Material" entry, and the choice of row from the option value.
#pragma once

#include <cstdint>

namespace orvo::debris {

// 23 four-byte values in this order; every one is a float except mShape.
struct MaterialPreset {
  float mG;         // gravity, uv/s^2; 0 <= mG < 0.5 is weightless drift, negative rises
  float mTau;       // drag time constant (s) for a piece of middle size
  float mInherit;   // share of the body's velocity taken at birth
  float mPop;       // outward and depth kick at birth
  float mSpin;      // in-plane spin at birth
  float mFlutA;     // flutter sway amplitude
  float mFlutW;     // flutter angular frequency
  float mStretch;   // stretching along the flight with speed
  float mExpand;    // growth over the life
  float mTwinkle;   // flicker of light and spark shapes
  float mAdditive;  // glow share: 0 lit, 1 emitting
  float mLife;      // base lifetime, seconds
  float mSizeMin;   // radius range, frame heights
  float mSizeMax;
  float mSpawn;         // birth-rate factor
  float mDrip;          // > 0: resting undersides drip
  float mQuant;         // > 0.5: centres snap to a grid
  float mTurb;          // random-walk turbulence
  std::int32_t mShape;  // 0 shard .. 8 pixel block
  float mSizeBy;        // size follows violence: + toward max, - toward min
  float mRest;          // restitution
  float mFric;          // friction
  float mCollide;       // collision strength; 0 disables every collision
};
static_assert(sizeof(MaterialPreset) == 23 * 4, "23 four-byte values");

inline constexpr int kPresetCount = 10;
extern const MaterialPreset kMaterialPresets[kPresetCount];

// The preset row for a "Material" value: round half away from zero, entries
// from "Fragment" (2) on map to rows 0..9, "Auto" and below to the effect's
// default row, clamped to 0..9. Non-finite values count as "None" (0).
int PresetRowFor(float material, int defaultRow);

}  // namespace orvo::debris
