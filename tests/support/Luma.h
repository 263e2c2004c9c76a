// The luma the plugin's programs take (plugin/shaders/luma.glsl), for tests
// that work out on the CPU what a pass should give.
#pragma once

namespace orvo::test {

inline constexpr float kLumaWeights[3] = {0.299f, 0.587f, 0.114f};

inline float Luma(float r, float g, float b) {
  return kLumaWeights[0] * r + kLumaWeights[1] * g + kLumaWeights[2] * b;
}

}  // namespace orvo::test
