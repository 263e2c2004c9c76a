// The GL state a host may leave set that would change what the passes draw
// into their RGBA targets: blending, scissor, face culling, depth and stencil
// tests, rasterizer discard, the colour logic operation, user clip distances
// 0-7, colour write masks of draw buffers 0 and 1, a polygon mode other than
// fill, and sampler objects on the texture units the programs read. For the
// length of one frame they are switched off (or to GL's defaults; blending,
// on llvmpipe, to the pass-through blend below); afterwards the host gets its
// own values back. The host's framebuffer bindings and viewport are read once
// here, for the frame to use and to restore to without asking GL again.
#pragma once

#include <array>

namespace orvo::fx {

// What the host had bound and set when the frame began.
struct HostFrameState {
  unsigned drawFramebuffer = 0;
  unsigned readFramebuffer = 0;
  int viewport[4] = {0, 0, 1, 1};
};

// llvmpipe compiles a program drawn unblended into one colour buffer twice,
// once more for the tiles a draw covers whole; drawn with the blend that
// passes the source through (ONE, ZERO, add) it compiles one copy, which
// halves the program's first draw, and writes the same bits (the driver
// returns the source as it came, over any destination, NaN included).
// Whether the current context's driver is one that gains from it.
bool PassThroughBlendShortensCompiles();

class NeutralHostState {
 public:
  // `passThroughBlend`: the frame draws with the pass-through blend on draw
  // buffers 0 and 1 instead of without blending (see above).
  explicit NeutralHostState(bool passThroughBlend);
  ~NeutralHostState();
  NeutralHostState(const NeutralHostState&) = delete;
  NeutralHostState& operator=(const NeutralHostState&) = delete;

  const HostFrameState& Host() const { return host_; }

  static constexpr int kUnits = 16;       // the units the framework's programs use
  static constexpr int kDrawBuffers = 2;  // the most colour attachments a pass writes
  static constexpr int kCapabilityCount = 15;

 private:
  HostFrameState host_;
  std::array<bool, kCapabilityCount> enabled_{};  // one per capability, in kCapabilities order
  std::array<std::array<unsigned char, 4>, kDrawBuffers> colourMasks_{};
  bool masksChanged_ = false;
  // The host's blend of draw buffers 0 and 1, where the frame blends.
  struct BufferBlend {
    bool enabled = false;
    int srcRgb = 0, dstRgb = 0, srcAlpha = 0, dstAlpha = 0, equationRgb = 0, equationAlpha = 0;
  };
  bool passThroughBlend_ = false;
  std::array<BufferBlend, kDrawBuffers> blends_{};
  int polygonMode_ = 0;  // GL_FILL's value when the host left fill
  std::array<unsigned, kUnits> samplers_{};
};

}  // namespace orvo::fx
