// The texture units of the effect programs (main, pre and state): every
// sampler has a unit of its own, bound or not, so that an unbound one never
// aliases the input on unit 0.
#pragma once

#include "gl/ShaderProgram.h"

namespace orvo::fx {

inline void AssignSamplerUnits(gl::ShaderProgram& program) {
  program.SetInt("inputTexture", 0);
  program.SetInt("maskField", 1);
  program.SetInt("motionField", 3);
  program.SetInt("preTex", 4);
  program.SetInt("physField", 5);
  program.SetInt("revealField", 6);
  program.SetInt("stateTex", 8);
  program.SetInt("echoTex0", 9);
  program.SetInt("echoTex1", 10);
  program.SetInt("echoTex2", 11);
  program.SetInt("echoTex3", 12);
  program.SetInt("inertiaField", 15);
}

}  // namespace orvo::fx
