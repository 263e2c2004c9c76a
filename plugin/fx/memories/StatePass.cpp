// Group "state": the effect's fxState drawn into a ping-pong pair, reading
// its own previous result, `stateIterations` times per frame.
#include <algorithm>

#include "fields/PassScope.h"
#include "fx/memories/Memories.h"
#include "gl/GL.h"
#include "gl/ScopedBindings.h"

namespace orvo::fx {

// Advances the state by one frame: decides whether to restart, derives stateDt_, then draws
// stateIterations times, flipping the pair after each draw so that the next one reads its result.
// The time bookkeeping runs even when there is no target to draw into.
void Memories::RunState(const MemoryFrame& frame, const gl::ScreenQuad& quad,
                        const UniformSender& send) {
  if (!settings_.stateEnabled || !stateProgram_.IsReady()) return;
  bool reallocated = false;
  EnsureState(frame, &reallocated);
  const double elapsed = frame.now - lastStateTime_;
  // A negative last time, a new allocation, a clock that ran backwards or a gap over one second
  // restarts the state: from 8.5 to 10.0, elapsed is 1.5 and the old content is cleared.
  const bool reset = lastStateTime_ < 0.0 || reallocated || elapsed < 0.0 || elapsed > 1.0;
  lastStateTime_ = frame.now;
  if (reset) {
    stateDt_ = 1.0f / 60.0f;
    if (stateSize_.width > 0) {
      fields::ClearTarget(state_[0]);
      fields::ClearTarget(state_[1]);
    }
    ++stateResets_;
  } else {
    // A gap of 0.5 s is cut to 1/15, and two runs at the same time still step by 1/240.
    stateDt_ = static_cast<float>(std::clamp(elapsed, 1.0 / 240.0, 1.0 / 15.0));
  }
  if (stateSize_.width == 0) return;

  // preTexel divides by the pre size, so a zero width must rule it out; unit 4 then gets texture
  // 0.
  const bool withPre = settings_.preEnabled && preSize_.width > 0;
  for (int i = 0; i < settings_.stateIterations; ++i) {
    gl::ScopedFBOBinding target(state_.Next().Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
    glViewport(0, 0, stateSize_.width, stateSize_.height);
    gl::ScopedShaderBinding program(stateProgram_.Name());
    send(stateProgram_);
    BindCommonSamplers(stateProgram_, frame);
    stateProgram_.SetInt("stateIter", i);
    stateProgram_.SetFloat2("resolution", static_cast<float>(frame.viewportWidth),
                            static_cast<float>(frame.viewportHeight));
    stateProgram_.SetFloat2("stateTexel", 1.0f / static_cast<float>(stateSize_.width),
                            1.0f / static_cast<float>(stateSize_.height));
    stateProgram_.SetFloat("stateDt", stateDt_);
    if (withPre)
      stateProgram_.SetFloat2("preTexel", 1.0f / static_cast<float>(preSize_.width),
                              1.0f / static_cast<float>(preSize_.height));
    gl::ScopedUnitTexture input(0, frame.frameInput);
    gl::ScopedUnitTexture mask(1, frame.maskField);
    gl::ScopedUnitTexture motion(3, frame.motionField);
    gl::ScopedUnitTexture phys(5, frame.physField);
    // Picked before Flip: GL leaves sampling the texture being drawn into undefined.
    gl::ScopedUnitTexture previous(8, state_.Newest().Texture());
    gl::ScopedUnitTexture pre(4, withPre ? pre_.Texture() : 0u);
    quad.Draw();
    ++stateDraws_;
    state_.Flip();
  }
}

}  // namespace orvo::fx
