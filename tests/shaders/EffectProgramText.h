// The complete fragment text of the streak's main program, as the host layer
// builds it: fragment header, one float uniform per parameter, main source.
#pragma once

#include <string>

namespace orvo::test {

// "uniform float <Name>;" for the 22 parameters, in host order.
std::string ParameterUniforms();
// Header + parameter uniforms + the assembled main source of the streak body.
std::string StreakMainFragment();

}  // namespace orvo::test
