// Two render targets used alternately by a temporal pass: one holds the newest
// result, the pass writes the other and then flips.
#pragma once

#include <cstdint>

#include "gl/RenderTarget.h"

namespace orvo::fields {

class TargetPair {
 public:
  gl::RenderTarget& Newest() { return targets_[newest_]; }
  const gl::RenderTarget& Newest() const { return targets_[newest_]; }
  gl::RenderTarget& Next() { return targets_[1 - newest_]; }
  gl::RenderTarget& operator[](int k) { return targets_[k]; }
  const gl::RenderTarget& operator[](int k) const { return targets_[k]; }

  void Flip() { newest_ = 1 - newest_; }
  bool BothExist() const { return targets_[0].Exists() && targets_[1].Exists(); }
  void Release() {
    targets_[0].Release();
    targets_[1].Release();
    newest_ = 0;
  }

 private:
  gl::RenderTarget targets_[2];
  int newest_ = 0;
};

}  // namespace orvo::fields
