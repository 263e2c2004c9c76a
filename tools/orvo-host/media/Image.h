// An RGBA8 picture in memory, top row first (the order of files and
// decoders), with the alpha convention it is in.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace orvohost {

using Colour = std::array<std::uint8_t, 4>;  // straight RGBA

struct Image {
  int width = 0;
  int height = 0;
  bool premultiplied = false;
  std::vector<std::uint8_t> rgba;  // width * height * 4, top row first

  Image() = default;
  Image(int w, int h, bool premul)
      : width(w), height(h), premultiplied(premul), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
  std::size_t PixelCount() const { return static_cast<std::size_t>(width) * height; }
  std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const std::uint8_t* At(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  }
};

Image ToPremultiplied(Image image);
Image ToStraight(Image image);
// A premultiplied image over an opaque colour: the result is opaque.
Image OverBackground(const Image& premultiplied, const Colour& background);
// A premultiplied image over a grey checkerboard of `square`-pixel squares
// (light at the top-left), as pictures with transparent parts are shown.
constexpr int kCheckerSquare = 8;
constexpr std::uint8_t kCheckerLight = 0x99, kCheckerDark = 0x66;
Image OverCheckerboard(const Image& premultiplied, int square = kCheckerSquare);
// Bilinear resampling (premultiplied images resample without fringes).
Image Resized(const Image& image, int width, int height);

// How a picture of another aspect meets the viewport: stretched, fitted whole
// with transparent bars, or filling it with the overhang cut off (centred).
enum class FitMode { Stretch, Fit, Fill };
Image Fitted(const Image& image, int width, int height, FitMode mode);
// Copies `source` into `target` with its top-left corner at (x, y), clipped.
void Blit(const Image& source, Image& target, int x, int y);

}  // namespace orvohost
