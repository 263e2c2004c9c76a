// The complete fragment text of the streak's main program, taken from the
// plugin itself: fragment header, one float uniform per parameter, main source.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gl/ShaderProgram.h"

namespace orvo::test {

// "uniform float <Name>;" for the 22 parameters, in host order.
std::string ParameterUniforms();
// The text the plugin compiles: header + parameter uniforms + assembled main source.
std::string StreakMainFragment();
// The text of its pre-pass program (the taps' weighted colours).
std::string StreakPreFragment();

// A texture for one unit of a draw.
struct UnitTexture {
  int unit;
  unsigned texture;
};

// Draws that main program once over a width x height RGBA32F target, after
// its pre-pass into another one (read on unit 4), with the textures bound on
// their units, the viewport, resolution, maxUV 1 and a
// 270-row field texel set, and `bind` adding the test's uniforms; the pixels,
// bottom row first, or empty (with a test failure) when the program cannot be
// set up.
std::vector<float> RenderStreakMain(int width, int height, const std::vector<UnitTexture>& textures,
                                    const std::function<void(gl::ShaderProgram&)>& bind);
// The same with another fragment text in place of the main program's (a variant of it).
std::vector<float> RenderMainText(const std::string& fragment, int width, int height,
                                  const std::vector<UnitTexture>& textures,
                                  const std::function<void(gl::ShaderProgram&)>& bind);

}  // namespace orvo::test
