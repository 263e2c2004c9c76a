// The GL state a host may leave set that would change what the passes draw:
// blending, scissor, face culling, depth and stencil tests, and sampler
// objects on the texture units the programs read. For the length of one frame
// they are switched off; afterwards the host gets its own values back.
#pragma once

#include <array>

namespace orvo::fx {

class NeutralHostState {
 public:
  NeutralHostState();
  ~NeutralHostState();
  NeutralHostState(const NeutralHostState&) = delete;
  NeutralHostState& operator=(const NeutralHostState&) = delete;

  static constexpr int kUnits = 16;  // the units the framework's programs use

 private:
  std::array<bool, 5> enabled_{};  // one per capability, in kCapabilities order
  std::array<unsigned, kUnits> samplers_{};
};

}  // namespace orvo::fx
