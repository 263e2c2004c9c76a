// The framebuffers of the one-draw physics pass: one per pair index k, with
// spring target k on colour attachment 0 and physField k on attachment 1, so
// that a single draw writes both stages' outputs. Each context that draws
// the pass has framebuffers of its own.
#pragma once

#include "fields/TargetPair.h"
#include "gl/ContextObjects.h"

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
  bool Exist() const { return textures_[0][0] != 0; }
  // The current context's framebuffer of index k, made there on first use;
  // 0 when it cannot be completed.
  unsigned operator[](int k) const;

 private:
  unsigned Make(int k) const;

  gl::PerContextName framebuffers_[2] = {gl::PerContextName(gl::ContainerKind::Framebuffer),
                                         gl::PerContextName(gl::ContainerKind::Framebuffer)};
  unsigned textures_[2][2] = {};  // [k][attachment]
};

}  // namespace orvo::fields
