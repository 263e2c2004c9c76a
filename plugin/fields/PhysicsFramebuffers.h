// The framebuffers of the one-draw physics pass: one per pair index k, with
// spring target k on colour attachment 0 and physField k on attachment 1, so
// that a single draw writes both stages' outputs.
#pragma once

#include "fields/TargetPair.h"

namespace orvo::fields {

class PhysicsFramebuffers {
 public:
  PhysicsFramebuffers() = default;
  ~PhysicsFramebuffers() = default;  // GL names go in Release(), with the context current
  PhysicsFramebuffers(const PhysicsFramebuffers&) = delete;
  PhysicsFramebuffers& operator=(const PhysicsFramebuffers&) = delete;

  // Attaches both targets of each index; false (and nothing kept) when a
  // framebuffer is incomplete. Both pairs must exist.
  bool Create(const TargetPair& spring, const TargetPair& phys);
  void Release();
  bool Exist() const { return framebuffers_[0] != 0 && framebuffers_[1] != 0; }
  unsigned operator[](int k) const { return framebuffers_[k]; }

 private:
  unsigned framebuffers_[2] = {};
};

}  // namespace orvo::fields
