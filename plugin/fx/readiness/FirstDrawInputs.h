// Small inputs for drawing a program once off-screen in the driver state of
// its real draws, so that the driver compiles its machine code on a frame
// of the readiness's choosing instead of on the frame that first needs it: a scratch RGBA8 target
// to draw into, and placeholder textures of the formats the main program's
// optional fields have. Bound on a unit whose field is absent this frame, a
// placeholder keeps the program's sampler state the same with the field on
// or off, so the driver's compiled code fits both.
#pragma once

#include "gl/RenderTarget.h"

namespace orvo::fx {

class FirstDrawInputs {
 public:
  // Makes the three targets once, cleared to transparent black; false when
  // GL cannot (nothing is warmed then, and absent fields stay unbound).
  bool Ensure();
  void Release();
  bool Ready() const { return scratch_.Exists(); }

  const gl::RenderTarget& Scratch() const { return scratch_; }
  // RGBA8 and RGBA16F placeholders, or 0 when they could not be made.
  unsigned ColourPlaceholder() const { return colour_.Texture(); }
  unsigned FieldPlaceholder() const { return field_.Texture(); }

 private:
  gl::RenderTarget scratch_;
  gl::RenderTarget colour_;
  gl::RenderTarget field_;
  bool failed_ = false;
};

}  // namespace orvo::fx
