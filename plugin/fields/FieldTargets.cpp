// The field set: every 480 x fieldH target of the analysis fields, made and
// re-made together when the field size changes.
#include "fields/AnalysisFields.h"
#include "fields/FieldPass.h"
#include "gl/GL.h"

namespace orvo::fields {
namespace {

bool Remake(gl::RenderTarget& target, int width, int height) {
  target.Release();
  return target.Create(width, height, GL_RGBA16F);
}

// Restores the viewport the clears of the field set changed.
class ScopedViewport {
 public:
  ScopedViewport() { glGetIntegerv(GL_VIEWPORT, saved_); }
  ~ScopedViewport() { glViewport(saved_[0], saved_[1], saved_[2], saved_[3]); }
  ScopedViewport(const ScopedViewport&) = delete;
  ScopedViewport& operator=(const ScopedViewport&) = delete;

 private:
  GLint saved_[4] = {};
};

}  // namespace

bool AnalysisFields::EnsureFieldTargets(int width, int height) {
  if (fieldWidth_ == width && fieldHeight_ == height && rawField_.Exists() &&
      blurScratch_.Exists()) {
    return true;
  }
  // A half-made set must not pass as complete on the next frame.
  fieldWidth_ = fieldHeight_ = 0;
  if (!Remake(rawField_, width, height) || !Remake(blurScratch_, width, height) ||
      !Remake(smoothedPair_[0], width, height) || !Remake(smoothedPair_[1], width, height)) {
    return false;
  }
  ScopedViewport viewport;
  if (motionEnabled_) {
    for (int k = 0; k < 2; ++k) {
      if (!Remake(motionPair_[k], width, height)) return false;
      ClearTarget(motionPair_[k]);
    }
  }
  for (int k = 0; k < 2; ++k) {
    if (!Remake(physPair_[k], width, height) || !Remake(springPair_[k], width, height)) {
      return false;
    }
    if (k == 0 && genericInertia_ && !Remake(inertiaField_, width, height)) return false;
    ClearTarget(physPair_[k]);
    ClearTarget(springPair_[k]);
  }
  fieldWidth_ = width;
  fieldHeight_ = height;
  maskWarm_ = 2;
  if (motionEnabled_) motionWarm_ = 2;
  physWarm_ = 2;
  lastFrameTime_ = -1.0;
  return true;
}

}  // namespace orvo::fields
