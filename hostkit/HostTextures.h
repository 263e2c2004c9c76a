// The host's side of the GL images a plugin sees: an input texture made from
// an RGBA8 image and the framebuffer the plugin draws into. Each object owns
// its GL names; destroy it with the context that made it current.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "FFGLInterface.h"

namespace hostkit {

// Row order of pixel arrays in memory. GL's own order is bottom row first;
// decoders and image files give the top row first.
enum class RowOrder { BottomUp, TopDown };

// Extra texels right of and above the image: HardwareWidth/Height then exceed
// Width/Height and the image sits in the lower-left corner, as some hosts do.
struct TexturePadding {
  int right = 0;
  int top = 0;
  std::array<std::uint8_t, 4> fill{0, 0, 0, 0};  // colour of the unused texels
};

class InputTexture {
 public:
  InputTexture() = default;
  ~InputTexture();
  InputTexture(InputTexture&& other) noexcept;
  InputTexture& operator=(InputTexture&& other) noexcept;
  InputTexture(const InputTexture&) = delete;
  InputTexture& operator=(const InputTexture&) = delete;

  // Uploads premultiplied RGBA8 pixels (width * height * 4 bytes) as a
  // GL_TEXTURE_2D with linear filtering and edge clamping. Reuses the texture
  // when the sizes match. False on a GL error.
  bool Upload(const std::uint8_t* pixels, int width, int height,
              RowOrder order = RowOrder::BottomUp, const TexturePadding& padding = {});

  // The record that code 17 receives.
  const FFGLTextureStruct& Record() const { return record_; }
  unsigned Handle() const { return record_.Handle; }
  bool Empty() const { return record_.Handle == 0; }

  // The whole hardware texture read back (HardwareWidth x HardwareHeight).
  std::vector<std::uint8_t> ReadBack(RowOrder order = RowOrder::BottomUp) const;

  void Release();

 private:
  FFGLTextureStruct record_{};
};

class HostFramebuffer {
 public:
  HostFramebuffer() = default;
  ~HostFramebuffer();
  HostFramebuffer(HostFramebuffer&& other) noexcept;
  HostFramebuffer& operator=(HostFramebuffer&& other) noexcept;
  HostFramebuffer(const HostFramebuffer&) = delete;
  HostFramebuffer& operator=(const HostFramebuffer&) = delete;

  // A colour texture with its framebuffer object, RGBA8 unless the host
  // renders in floating point (GL_RGBA16F, GL_RGBA32F); false when GL cannot
  // make a complete framebuffer of that size and format.
  bool Create(int width, int height, unsigned internalFormat = 0x8058 /* GL_RGBA8 */);
  void Release();

  unsigned Framebuffer() const { return framebuffer_; }
  unsigned Texture() const { return texture_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The colour attachment as RGBA8, premultiplied as the plugin wrote it.
  std::vector<std::uint8_t> ReadRGBA8(RowOrder order = RowOrder::BottomUp) const;
  // The colour attachment as floats, unclamped in a floating-point framebuffer.
  std::vector<float> ReadRGBAFloat(RowOrder order = RowOrder::BottomUp) const;

 private:
  unsigned framebuffer_ = 0;
  unsigned texture_ = 0;
  int width_ = 0;
  int height_ = 0;
};

// Reverses the row order of a tightly packed RGBA8 image in place.
void FlipRows(std::vector<std::uint8_t>& pixels, int width, int height);
// Straight alpha to premultiplied and back, rounding to nearest.
void Premultiply(std::uint8_t* pixels, std::size_t pixelCount);
void Unpremultiply(std::uint8_t* pixels, std::size_t pixelCount);

}  // namespace hostkit
