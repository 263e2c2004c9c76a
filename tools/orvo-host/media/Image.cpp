// Pixel operations on the host program's own images.
#include "media/Image.h"

#include <algorithm>
#include <cmath>

#include "HostTextures.h"

namespace orvohost {

// The flag decides whether any work is done, so calling this on an already premultiplied image
// changes nothing; multiplying by alpha twice would darken translucent pixels.
Image ToPremultiplied(Image image) {
  if (!image.premultiplied) hostkit::Premultiply(image.rgba.data(), image.PixelCount());
  image.premultiplied = true;
  return image;
}

Image ToStraight(Image image) {
  if (image.premultiplied) hostkit::Unpremultiply(image.rgba.data(), image.PixelCount());
  image.premultiplied = false;
  return image;
}

Image OverBackground(const Image& premultiplied, const Colour& background) {
  Image out(premultiplied.width, premultiplied.height, true);
  for (std::size_t i = 0; i < premultiplied.PixelCount(); ++i) {
    const std::uint8_t* s = &premultiplied.rgba[i * 4];
    std::uint8_t* d = &out.rgba[i * 4];
    // What the picture leaves uncovered is filled by the background, and adding 127 before
    // dividing by 255 rounds to nearest. A channel of 100 at alpha 128 over 200 gives 100 + (200 *
    // 127 + 127) / 255 = 200. The cap at 255 keeps a channel larger than its alpha from wrapping
    // round.
    const unsigned inverse = 255u - s[3];
    for (int c = 0; c < 3; ++c)
      d[c] =
          static_cast<std::uint8_t>(std::min(255u, s[c] + (background[c] * inverse + 127) / 255));
    d[3] = 255;
  }
  return out;
}

Image OverCheckerboard(const Image& premultiplied, int square) {
  Image out(premultiplied.width, premultiplied.height, true);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // The parity of column plus row index picks the shade, so (0, 0) is light; `square` must not
      // be zero.
      const unsigned grey = ((x / square + y / square) % 2 == 0) ? kCheckerLight : kCheckerDark;
      const std::uint8_t* s = premultiplied.At(x, y);
      std::uint8_t* d = out.At(x, y);
      const unsigned inverse = 255u - s[3];
      for (int c = 0; c < 3; ++c)
        d[c] = static_cast<std::uint8_t>(std::min(255u, s[c] + (grey * inverse + 127) / 255));
      d[3] = 255;
    }
  return out;
}

Image Resized(const Image& image, int width, int height) {
  if (image.width == width && image.height == height) return image;
  Image out(width, height, image.premultiplied);
  const float sx = static_cast<float>(image.width) / width;
  const float sy = static_cast<float>(image.height) / height;
  for (int y = 0; y < height; ++y) {
    // Pixel centres are mapped, not corners, so the picture does not shift. Halving 4 pixels to 2
    // samples at 0.5 and 2.5, the averages of pixels 0 and 1 and of 2 and 3. Positions before the
    // first centre are held at 0, and the neighbour index is capped at the last row or column,
    // which repeats the edge.
    const float fy = std::max(0.0f, (y + 0.5f) * sy - 0.5f);
    const int y0 = std::min(static_cast<int>(fy), image.height - 1);
    const int y1 = std::min(y0 + 1, image.height - 1);
    const float ty = fy - y0;
    for (int x = 0; x < width; ++x) {
      const float fx = std::max(0.0f, (x + 0.5f) * sx - 0.5f);
      const int x0 = std::min(static_cast<int>(fx), image.width - 1);
      const int x1 = std::min(x0 + 1, image.width - 1);
      const float tx = fx - x0;
      std::uint8_t* d = out.At(x, y);
      for (int c = 0; c < 4; ++c) {
        const float top = image.At(x0, y0)[c] * (1 - tx) + image.At(x1, y0)[c] * tx;
        const float bottom = image.At(x0, y1)[c] * (1 - tx) + image.At(x1, y1)[c] * tx;
        d[c] = static_cast<std::uint8_t>(std::lround(top * (1 - ty) + bottom * ty));
      }
    }
  }
  return out;
}

// Pixels are overwritten, alpha included, with no blending, and the premultiplied flags are not
// compared. The position may be negative.
void Blit(const Image& source, Image& target, int x, int y) {
  for (int row = 0; row < source.height; ++row) {
    const int ty = y + row;
    if (ty < 0 || ty >= target.height) continue;
    for (int col = 0; col < source.width; ++col) {
      const int tx = x + col;
      if (tx < 0 || tx >= target.width) continue;
      std::copy_n(source.At(col, row), 4, target.At(tx, ty));
    }
  }
}

}  // namespace orvohost

namespace orvohost {

Image Fitted(const Image& image, int width, int height, FitMode mode) {
  if (mode == FitMode::Stretch || (image.width == width && image.height == height))
    return Resized(image, width, height);
  const double sx = double(width) / image.width, sy = double(height) / image.height;
  // For 200x100 into 100x100 the ratios are 0.5 and 1: Fit takes 0.5 and gives 100x50, Fill takes
  // 1 and keeps 200x100.
  const double scale = mode == FitMode::Fit ? std::min(sx, sy) : std::max(sx, sy);
  // At least one pixel is kept, as a very thin picture could otherwise round to nothing.
  const int scaledWidth = std::max(1, static_cast<int>(std::lround(image.width * scale)));
  const int scaledHeight = std::max(1, static_cast<int>(std::lround(image.height * scale)));
  const Image scaled = Resized(image, scaledWidth, scaledHeight);
  Image out(width, height, image.premultiplied);  // transparent
  // Positive offsets are bars, negative ones overhang: in that example Fit has top 25, Fill has
  // left -50.
  const int left = (width - scaledWidth) / 2, top = (height - scaledHeight) / 2;
  for (int y = 0; y < height; ++y) {
    const int sy0 = y - top;
    // Rows outside the scaled picture keep the zeros `out` was created with.
    if (sy0 < 0 || sy0 >= scaledHeight) continue;
    for (int x = 0; x < width; ++x) {
      const int sx0 = x - left;
      if (sx0 < 0 || sx0 >= scaledWidth) continue;
      std::copy_n(scaled.At(sx0, sy0), 4, out.At(x, y));
    }
  }
  return out;
}

}  // namespace orvohost
