// Builds the streak's main fragment text the way the plugin's GL set-up does.
#include "EffectProgramText.h"

#include "fx/ShaderAssembly.h"
#include "orvo_core_texts.h"

namespace orvo::test {

std::string ParameterUniforms() {
  static const char* const kNames[] = {
      "Length",  "Direction", "Threshold",   "Darken",       "Keep",     "Volume_3D",
      "Mix",     "Motion_Mode", "Motion",    "Motion_Sens",  "Motion_Decay", "Studio_3D",
      "Debris",  "Collide",   "Ground",      "Material",     "Edge_Smooth", "Inertia",
      "Scope",   "Mask_Source", "Luma_Key",  "Render_Scale"};
  std::string lines;
  for (const char* name : kNames) lines += std::string("uniform float ") + name + ";\n";
  return lines;
}

std::string StreakMainFragment() {
  const std::string body = glsl::kStreakBody;
  fx::AssemblySwitches switches{};
  switches.genericInertia = fx::WantsGenericInertia(body);
  switches.make3D = true;
  switches.motionReveal = true;
  return std::string(glsl::kFragmentHeader) + ParameterUniforms() +
         fx::AssembleEffect(body, switches).mainSource;
}

}  // namespace orvo::test
