// The pieces of GL state a host cares about around a plugin's frame or its
// own passes: read in chosen parts, compared, and written back exactly. A
// host that caches its GL bindings (OBS does) reads only the parts that a
// call may change and that it does not set again itself.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace hostkit {

struct GLStateSnapshot {
  enum Part : unsigned {
    kFramebuffers = 1u << 0,  // draw and read framebuffer bindings
    kProgram = 1u << 1,       // current program
    kVertexArray = 1u << 2,
    kActiveTexture = 1u << 3,
    kTestSwitches = 1u << 4,  // blend, depth, scissor and stencil tests
    // Face culling, framebuffer sRGB and rasterizer discard: with the tests
    // above, every switch a full-target pass turns off.
    kPassSwitches = 1u << 5,
    kViewport = 1u << 6,
    kColourMask = 1u << 7,
    kUnit0 = 1u << 8,          // the 2D texture and the sampler on unit 0
    kUnitTextures = 1u << 9,   // the 2D textures on units 0 to kUnits-1
    kArrayBuffer = 1u << 10,   // GL_ARRAY_BUFFER
    // What a plugin's frame reports: the bindings and switches a host sees.
    kHostVisible = kFramebuffers | kProgram | kActiveTexture | kTestSwitches | kViewport,
  };
  static constexpr int kUnits = 8;  // the units OBS draws with

  unsigned parts = 0;  // the parts read; the other fields keep their defaults
  int drawFramebuffer = 0;
  int readFramebuffer = 0;
  int program = 0;
  int vertexArray = 0;
  int activeTexture = 0;  // GL_TEXTURE0 + unit
  bool blend = false;
  bool depthTest = false;
  bool scissorTest = false;
  bool stencilTest = false;
  bool cullFace = false;
  bool framebufferSrgb = false;
  bool rasterizerDiscard = false;
  std::array<int, 4> viewport{0, 0, 0, 0};
  std::array<bool, 4> colourMask{true, true, true, true};
  int unit0Sampler = 0;
  std::array<int, kUnits> texture2D{};  // unit 0 alone with kUnit0
  int arrayBuffer = 0;

  static GLStateSnapshot Capture(unsigned parts = kHostVisible);
  // Writes back the parts read (the active texture unit last).
  void Restore() const;
  // One line per field that differs: "program: 0 -> 7".
  std::vector<std::string> DifferencesFrom(const GLStateSnapshot& before) const;
};

// Captures the given parts on construction and restores them on destruction.
class GLStateGuard {
 public:
  explicit GLStateGuard(unsigned parts) : saved_(GLStateSnapshot::Capture(parts)) {}
  ~GLStateGuard() { saved_.Restore(); }
  GLStateGuard(const GLStateGuard&) = delete;
  GLStateGuard& operator=(const GLStateGuard&) = delete;

 private:
  GLStateSnapshot saved_;
};

}  // namespace hostkit
