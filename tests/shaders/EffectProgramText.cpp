// The streak's main fragment text exactly as the plugin compiles it at GL
// set-up, and its parameter declarations.
#include "EffectProgramText.h"

#include "effects/streak/KALO_Streak.h"

namespace orvo::test {

std::string ParameterUniforms() {
  const KALO_Streak streak;
  return ffglqs::Plugin::UniformDeclarations(streak.Params());
}

std::string StreakMainFragment() {
  const KALO_Streak streak;
  return streak.MainFragmentText();
}

}  // namespace orvo::test
