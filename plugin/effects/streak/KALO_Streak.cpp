#include "effects/streak/KALO_Streak.h"

#include "gl/GL.h"
#include "orvo_core_texts.h"

namespace {
// Construction options handed to the framework.
constexpr int kMake3D = 1;
constexpr int kDefaultMaterial = 6;  // "Light"
constexpr int kDefaultsKind = 2;     // "Full Frame" scope, alpha mask source
}  // namespace

KALO_Streak::KALO_Streak() {
  using ffglqs::ParamRange;
  AddParam(ParamRange::Create("Length", 0.5f, 0.0f, 1.0f));
  AddParam(ParamRange::Create("Direction", 0.0f, 0.0f, 360.0f));
  AddParam(ParamRange::Create("Threshold", 0.55f, 0.0f, 1.0f));
  AddParam(ParamRange::Create("Darken", 0.85f, 0.0f, 1.0f));
  AddParam(ParamRange::Create("Keep", 0.15f, 0.0f, 1.0f));
  AddParam(ParamRange::Create("Volume_3D", 0.0f, 0.0f, 1.0f));
  AddParam(ParamRange::Create("Mix", 1.0f, 0.0f, 1.0f));
  // The taps' weighted colours, one per input texel: a tap reads them where
  // it read the input, at any render size. Eight bits hold them as the
  // input's own colours are held.
  EnablePreAtInputSize(GL_RGBA8);
  Finalise(orvo::glsl::kStreakBody, kMake3D, kDefaultMaterial, kDefaultsKind);
}

KALO_Streak::~KALO_Streak() = default;
