// The field set: every 480 x fieldH target of the analysis fields, made and
// re-made together when the field size changes.
#include "fields/AnalysisFields.h"
#include "fields/FieldPasses.h"
#include "fields/PassScope.h"
#include "gl/GL.h"

namespace orvo::fields {
namespace {

bool Remake(gl::RenderTarget& target, int width, int height, GLenum format = GL_RGBA16F) {
  target.Release();
  return target.Create(width, height, format);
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
      !smoothedPair_.Create(width, height, GL_RGBA16F)) {
    return false;
  }
  if (motionEnabled_ && !motionPair_.Create(width, height, GL_RGBA16F)) return false;
  if (!physPair_.Create(width, height, GL_RGBA16F) ||
      !springPair_.Create(width, height, GL_RGBA16F) ||
      !physicsFramebuffers_.Create(springPair_, physPair_) ||
      !Remake(windowTerms_, width + 2 * kPhysicsTermsMargin, height + 2 * kPhysicsTermsMargin,
              GL_RGBA32F)) {
    return false;
  }
  if (genericInertia_ && !Remake(inertiaField_, width, height)) return false;
  ScopedViewport viewport;
  if (motionEnabled_) ClearPair(motionPair_);
  ClearPair(physPair_);
  ClearPair(springPair_);
  fieldWidth_ = width;
  fieldHeight_ = height;
  maskWarm_ = 2;
  if (motionEnabled_) motionWarm_ = 2;
  physWarm_ = 2;
  lastFrameTime_ = -1.0;
  return true;
}

}  // namespace orvo::fields
