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

  int NewestIndex() const { return newest_; }
  void Flip() { newest_ = 1 - newest_; }
  bool BothExist() const { return targets_[0].Exists() && targets_[1].Exists(); }
  void Release() {
    targets_[0].Release();
    targets_[1].Release();
    newest_ = 0;
  }
  // Makes both anew, or neither: a half-made pair is never left behind.
  bool Create(int width, int height, std::uint32_t internalFormat) {
    Release();
    if (targets_[0].Create(width, height, internalFormat) &&
        targets_[1].Create(width, height, internalFormat)) {
      return true;
    }
    Release();
    return false;
  }

 private:
  gl::RenderTarget targets_[2];
  int newest_ = 0;
};

// One frame of a temporal pass: draw(target, warm) writes the target that
// does not hold the previous result, with warm false while the warm-up lasts;
// then the pair flips and the warm-up counts down.
template <typename Draw>
void TemporalStep(TargetPair& pair, int& warmUp, Draw draw) {
  draw(pair.Next(), warmUp <= 0);
  pair.Flip();
  if (warmUp > 0) --warmUp;
}

}  // namespace orvo::fields
