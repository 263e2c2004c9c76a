// The pieces of GL state a host cares about around a plugin's frame: what it
// had bound before the call and what the plugin left behind.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace hostkit {

struct GLStateSnapshot {
  int drawFramebuffer = 0;
  int readFramebuffer = 0;
  int program = 0;
  int activeTexture = 0;  // GL_TEXTURE0 + unit
  bool blend = false;
  bool depthTest = false;
  bool scissorTest = false;
  bool stencilTest = false;
  std::array<int, 4> viewport{0, 0, 0, 0};

  static GLStateSnapshot Capture();
  // One line per field that differs: "program: 0 -> 7".
  std::vector<std::string> DifferencesFrom(const GLStateSnapshot& before) const;
};

}  // namespace hostkit
