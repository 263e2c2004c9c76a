// The complete fragment text of the streak's main program, taken from the
// plugin itself: fragment header, one float uniform per parameter, main source.
#pragma once

#include <string>

namespace orvo::test {

// "uniform float <Name>;" for the 22 parameters, in host order.
std::string ParameterUniforms();
// The text the plugin compiles: header + parameter uniforms + assembled main source.
std::string StreakMainFragment();

}  // namespace orvo::test
