// Every piece of GL state that the filter's own passes or the plugin's frame
// could change, read with glGet*: far more than the filter saves and
// restores, so that what it misses shows. OBS caches its GL bindings and does
// not issue them again, so whatever is left changed (a program, a texture on
// a unit, a blend switch) would spoil OBS's next draw.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace orvo::test {

struct FullGLState {
  // Texture units and uniform buffer slots covered (the plugin uses units 0-15).
  static constexpr int kUnits = 32;
  static constexpr int kUniformSlots = 16;

  int program = 0;
  int vertexArray = 0;
  int activeTexture = 0;
  std::array<int, kUnits> texture2D{};
  std::array<int, kUnits> samplers{};
  int drawFramebuffer = 0, readFramebuffer = 0, renderbuffer = 0;
  std::array<int, 4> viewport{}, scissorBox{};
  std::array<int, 4> colourMask{};
  std::array<float, 4> clearColour{}, blendColour{};
  int blendSrcRgb = 0, blendDstRgb = 0, blendSrcAlpha = 0, blendDstAlpha = 0;
  int blendEquationRgb = 0, blendEquationAlpha = 0;
  int depthMask = 0, depthFunc = 0, cullFaceMode = 0, frontFace = 0;
  int stencilWriteMask = 0;
  // Switches, in the order of kCapabilities in the source.
  std::vector<unsigned char> enabled;
  // GL_ARRAY_BUFFER, GL_UNIFORM_BUFFER, pixel pack/unpack, copy read/write.
  std::array<int, 6> buffers{};
  std::array<int, kUniformSlots> uniformBuffers{};
  std::array<long long, kUniformSlots> uniformStarts{}, uniformSizes{};
  // Pack and unpack: alignment, row length, skip rows, skip pixels; unpack image height.
  std::array<int, 9> pixelStore{};

  static FullGLState Capture();
  // One line per field that differs: "program: 3 -> 0".
  std::vector<std::string> DifferencesFrom(const FullGLState& before) const;
};

}  // namespace orvo::test
