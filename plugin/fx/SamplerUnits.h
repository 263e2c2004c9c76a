// The texture units of the effect programs (main, its variants, pre and
// state): every sampler has a unit of its own, bound or not, so that an
// unbound one never aliases the input on unit 0. Set once after link.
#pragma once

#include "gl/SamplerUnits.h"

namespace orvo::fx {

inline void AssignSamplerUnits(gl::ShaderProgram& program) {
  gl::SetSamplerUnits(program, {{"inputTexture", 0},
                                {"maskField", 1},
                                {"motionField", 3},
                                {"preTex", 4},
                                {"physField", 5},
                                {"revealField", 6},
                                {"stateTex", 8},
                                {"echoTex0", 9},
                                {"echoTex1", 10},
                                {"echoTex2", 11},
                                {"echoTex3", 12},
                                {"inertiaField", 15}});
}

}  // namespace orvo::fx
