// The figure, drawn on the CPU with a little coverage antialiasing.
#include "FigureFrames.h"

#include <algorithm>
#include <cmath>

#include "HostTextures.h"

namespace orvo::test {
namespace {

// Coverage of an ellipse at a pixel centre: 1 inside, 0 outside, a ramp of
// about one pixel across the edge.
float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
  const float dx = (x - cx) / rx, dy = (y - cy) / ry;
  const float d = std::sqrt(dx * dx + dy * dy);
  const float pixel = 1.0f / std::min(rx, ry);
  return std::clamp((1.0f - d) / pixel + 0.5f, 0.0f, 1.0f);
}

}  // namespace

std::vector<std::uint8_t> FigureFrame(long index, int variant) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kFigureWidth) * kFigureHeight * 4, 0);
  const float swing = std::sin(static_cast<float>(index) * 0.45f);
  const float cx = kFigureWidth * 0.45f + swing * kFigureWidth * 0.18f;
  for (int y = 0; y < kFigureHeight; ++y) {
    for (int x = 0; x < kFigureWidth; ++x) {
      const int sx = variant == 1 ? kFigureWidth - 1 - x : x;
      const float px = sx + 0.5f, py = y + 0.5f;
      const float head = Ellipse(px, py, cx + 6.0f, 20.0f, 9.0f, 10.0f);
      const float body = Ellipse(px, py, cx, 58.0f, 17.0f, 28.0f);
      const float a = std::max(head, body);
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kFigureWidth + x) * 4];
      if (a <= 0.0f) {
        if (variant == 2 && y < kFigureHeight / 2) {
          p[0] = 230;
          p[1] = static_cast<std::uint8_t>(100 + y * 3);
          p[2] = 60;
          p[3] = static_cast<std::uint8_t>(x * 255 / (kFigureWidth - 1));
        }
        continue;
      }
      // Mid-grey body with a warm gradient, a bright band across the chest,
      // a white head: 128 shows an sRGB decode, the band gives streaks.
      const bool band = py > 44.0f && py < 50.0f;
      const float r = head > body ? 250.0f : band ? 255.0f : 128.0f + (py - 30.0f) * 1.5f;
      const float g = head > body ? 235.0f : band ? 240.0f : 128.0f;
      const float b = head > body ? 220.0f : band ? 90.0f : 128.0f - (py - 30.0f) * 1.2f;
      const bool recolour = variant == 1;
      p[0] = static_cast<std::uint8_t>(std::clamp(recolour ? b : r, 0.0f, 255.0f));
      p[1] = static_cast<std::uint8_t>(std::clamp(g, 0.0f, 255.0f));
      p[2] = static_cast<std::uint8_t>(std::clamp(recolour ? r : b, 0.0f, 255.0f));
      p[3] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
    }
  }
  return rgba;
}

std::vector<std::uint8_t> FigureFrameAsObsHoldsIt(long index, int variant) {
  return Premultiplied(FigureFrame(index, variant));
}

std::vector<std::uint8_t> Straight(std::vector<std::uint8_t> premultiplied) {
  hostkit::Unpremultiply(premultiplied.data(), premultiplied.size() / 4);
  return premultiplied;
}

std::vector<std::uint8_t> Premultiplied(std::vector<std::uint8_t> straight) {
  hostkit::Premultiply(straight.data(), straight.size() / 4);
  return straight;
}

}  // namespace orvo::test
