// Group "hist": the echo ring. The input is captured into the oldest texture
// once per interval; after a jump in host time every texture is refilled.
#include "fx/memories/Memories.h"
#include "gl/GL.h"
#include "gl/ScopedBindings.h"

namespace orvo::fx {

void Memories::Capture(int slot, const MemoryFrame& frame, const gl::ScreenQuad& quad) {
  gl::ScopedFBOBinding target(echo_[slot].Framebuffer(), gl::ScopedFBOBinding::RestorePrevious);
  glViewport(0, 0, echoSize_.width, echoSize_.height);
  gl::ScopedShaderBinding program(captureProgram_.Name());
  gl::ScopedUnitTexture input(0, frame.frameInput);
  captureProgram_.SetFloat2("maxUV", frame.maxUV[0], frame.maxUV[1]);
  quad.Draw();
  captureTimes_[slot] = frame.now;
  ++captures_;
}

void Memories::RunHistory(const MemoryFrame& frame, const gl::ScreenQuad& quad) {
  const int n = settings_.historyCount;
  if (n <= 0 || !captureProgram_.IsReady()) return;
  bool reallocated = false;
  EnsureEcho(frame, &reallocated);
  const double now = frame.now;
  const bool refill =
      reallocated || lastCapture_ < 0.0 || now < lastCapture_ || now - lastCapture_ > 1.5;
  if (echoSize_.width == 0) return;
  if (refill) {
    for (int k = 0; k < n; ++k) Capture(k, frame, quad);
    writeIndex_ = 0;
    ++refills_;
  } else if (now - lastCapture_ >= static_cast<double>(frame.echoInterval)) {
    Capture(writeIndex_, frame, quad);
    writeIndex_ = (writeIndex_ + 1) % n;
  } else {
    return;
  }
  lastCapture_ = now;
}

}  // namespace orvo::fx
