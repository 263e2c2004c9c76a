// The host's input texture as the passes read it: checked before a frame
// touches anything, and sampled through the plugin's own sampler object, so
// that the host's filtering (a mipmap filter on a texture without mipmaps
// would leave it incomplete) and wrap modes change nothing.
#pragma once

#include <cstdint>

namespace orvo::gl {

struct InputImage {
  std::uint32_t name = 0;
  int width = 0, height = 0;                  // the image
  int hardwareWidth = 0, hardwareHeight = 0;  // the texture, as the host says
};

class InputSampling {
 public:
  InputSampling() = default;
  InputSampling(const InputSampling&) = delete;
  InputSampling& operator=(const InputSampling&) = delete;

  // The sampler object: linear filtering without mipmaps, clamped to the edge.
  bool Create();
  void Release();
  std::uint32_t Sampler() const { return sampler_; }

  // Whether the passes can sample `input`: a GL_TEXTURE_2D whose base level
  // holds at least the image, with colour read as floats (no integer, depth
  // or stencil format). Asks GL only queries and leaves no error of its own.
  // A texture found usable is remembered by name and sizes; later frames
  // only ask whether the name is still a texture.
  bool Accepts(const InputImage& input);

 private:
  bool Inspect(const InputImage& input) const;
  std::uint32_t sampler_ = 0;
  InputImage accepted_{};  // name 0: none remembered
};

// For the length of a frame: where a pass binds `texture` on a unit (through
// ScopedUnitTexture), `sampler` is bound on that unit beside it.
class ScopedInputSampler {
 public:
  ScopedInputSampler(std::uint32_t texture, std::uint32_t sampler);
  ~ScopedInputSampler();
  ScopedInputSampler(const ScopedInputSampler&) = delete;
  ScopedInputSampler& operator=(const ScopedInputSampler&) = delete;

  // The sampler for `texture` now, 0 when none.
  static std::uint32_t SamplerFor(std::uint32_t texture);

 private:
  std::uint32_t outerTexture_, outerSampler_;
};

}  // namespace orvo::gl
