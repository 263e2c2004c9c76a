// The demo figure: a handful of capsules posed by sine waves, shaded in
// software, with an anti-aliased keyed edge.
#include "media/DemoClip.h"

#include <algorithm>
#include <cmath>

namespace orvohost {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Vec {
  double x, y;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
Vec Polar(double length, double angle) {
  return {std::sin(angle) * length, -std::cos(angle) * length};
}

struct Material {
  double r, g, b;
};
// Glowing parts are near white so their luma clears the streak threshold.
constexpr Material kSkin{0.78, 0.55, 0.45};
constexpr Material kShirt{0.20, 0.35, 0.75};
constexpr Material kTrousers{0.18, 0.16, 0.22};
constexpr Material kGlow{1.00, 0.96, 0.85};
constexpr Material kNeon{0.55, 1.00, 0.95};

struct Capsule {
  Vec a, b;
  double radius;
  Material material;
};

double CapsuleDistance(Vec p, const Capsule& c) {
  const Vec pa = p - c.a, ba = c.b - c.a;
  const double h = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-12), 0.0, 1.0);
  const Vec d = pa - ba * h;
  return std::sqrt(Dot(d, d)) - c.radius;
}

// The pose at time t, in a space with height 1 and y up.
std::vector<Capsule> Pose(double aspect, double t) {
  const double beat = 2.0 * kPi * t;
  const Vec hip{aspect * 0.5 + 0.28 * std::sin(beat / 4.0), 0.36 + 0.02 * std::sin(beat * 2.0)};
  const double lean = 0.15 * std::sin(beat / 2.0);
  const Vec neck = hip + Polar(-0.24, lean);
  const Vec head = neck + Polar(-0.09, lean * 1.4);
  std::vector<Capsule> parts;
  // Legs: thigh and shin, swinging in opposite phase.
  for (int side = -1; side <= 1; side += 2) {
    const Vec joint = hip + Vec{0.035 * side, 0.0};
    const double swing = 0.55 * std::sin(beat + (side > 0 ? 0.0 : kPi));
    const Vec knee = joint + Polar(0.17, swing);
    const Vec foot = knee + Polar(0.17, swing - 0.35 - 0.35 * std::sin(beat * 2.0 + side));
    parts.push_back({joint, knee, 0.032, kTrousers});
    parts.push_back({knee, foot, 0.026, kTrousers});
  }
  parts.push_back({hip, neck, 0.065, kShirt});
  parts.push_back({hip + Vec{-0.05, 0.0}, hip + Vec{0.05, 0.0}, 0.022, kNeon});  // belt
  // Arms: wide swings, so that the hands draw long moving light trails.
  for (int side = -1; side <= 1; side += 2) {
    const Vec shoulder = neck + Vec{0.06 * side, -0.015};
    const double swing = side * (1.2 + 0.9 * std::sin(beat * 1.1 + (side > 0 ? 0.0 : 1.7)));
    const Vec elbow = shoulder + Polar(0.13, kPi - swing);
    const Vec hand = elbow + Polar(0.12, kPi - swing * 1.35);
    parts.push_back({shoulder, elbow, 0.026, kShirt});
    parts.push_back({elbow, hand, 0.022, kSkin});
    parts.push_back({hand, hand, 0.03, kGlow});
  }
  parts.push_back({neck, neck + Polar(-0.03, lean), 0.025, kSkin});
  parts.push_back({head, head, 0.058, kSkin});
  parts.push_back({head + Vec{-0.05, 0.025}, head + Vec{0.05, 0.025}, 0.012, kNeon});  // headband
  return parts;
}

}  // namespace

namespace {

// A part's reach: a pixel further out than its radius plus a pixel cannot be
// covered by it (coverage needs a distance under half a pixel).
struct Reach {
  double minX, maxX, minY, maxY;
};

Reach ReachOf(const Capsule& c, double pixel) {
  const double margin = c.radius + pixel;
  return {std::min(c.a.x, c.b.x) - margin, std::max(c.a.x, c.b.x) + margin,
          std::min(c.a.y, c.b.y) - margin, std::max(c.a.y, c.b.y) + margin};
}

Image ShadeFrame(int width, int height, double seconds, bool cull) {
  Image frame(width, height, true);
  const double aspect = static_cast<double>(width) / height;
  const double pixel = 1.0 / height;
  const std::vector<Capsule> parts = Pose(aspect, seconds);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const auto& c : parts) {
    minX = std::min({minX, c.a.x - c.radius, c.b.x - c.radius});
    maxX = std::max({maxX, c.a.x + c.radius, c.b.x + c.radius});
    minY = std::min({minY, c.a.y - c.radius, c.b.y - c.radius});
    maxY = std::max({maxY, c.a.y + c.radius, c.b.y + c.radius});
  }
  std::vector<Reach> reach;
  for (const auto& c : parts) reach.push_back(ReachOf(c, pixel));
  const int x0 = std::max(0, static_cast<int>((minX - 2 * pixel) * height));
  const int x1 = std::min(width - 1, static_cast<int>((maxX + 2 * pixel) * height));
  const int y0 = std::max(0, static_cast<int>((minY - 2 * pixel) * height));
  const int y1 = std::min(height - 1, static_cast<int>((maxY + 2 * pixel) * height));
  std::vector<std::size_t> rowParts;  // the parts that reach this row, in drawing order
  for (int row = height - 1 - y1; row <= height - 1 - y0; ++row) {
    const double py = (height - 1 - row + 0.5) * pixel;
    rowParts.clear();
    for (std::size_t i = 0; i < parts.size(); ++i)
      if (!cull || (py >= reach[i].minY && py <= reach[i].maxY)) rowParts.push_back(i);
    for (int x = x0; x <= x1; ++x) {
      const Vec p{(x + 0.5) * pixel, py};
      double nearest = 1e9;
      const Capsule* top = nullptr;
      for (const std::size_t i : rowParts) {  // later parts are drawn over earlier ones
        if (cull && (p.x < reach[i].minX || p.x > reach[i].maxX)) continue;
        const Capsule& c = parts[i];
        const double d = CapsuleDistance(p, c);
        nearest = std::min(nearest, d);
        if (d < 0.5 * pixel) top = &c;
      }
      const double alpha = std::clamp(0.5 - nearest / pixel, 0.0, 1.0);
      if (alpha <= 0.0 || !top) continue;
      // Round shading: bright in the middle of a limb, darker at its rim.
      const double depth = std::clamp(-CapsuleDistance(p, *top) / top->radius, 0.0, 1.0);
      const double glow = top->material.r + top->material.g + top->material.b;
      const double shade = glow > 2.4 ? 1.0 : 0.55 + 0.45 * std::sqrt(depth);
      std::uint8_t* out = frame.At(x, row);
      const double rgb[3] = {top->material.r, top->material.g, top->material.b};
      for (int c = 0; c < 3; ++c)
        out[c] =
            static_cast<std::uint8_t>(std::lround(std::min(1.0, rgb[c] * shade) * alpha * 255));
      out[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
    }
  }
  return frame;
}

}  // namespace

Image RenderDemoFrame(int width, int height, double seconds) {
  return ShadeFrame(width, height, seconds, true);
}

Image RenderDemoFrameEveryPart(int width, int height, double seconds) {
  return ShadeFrame(width, height, seconds, false);
}

DemoClip::DemoClip(int width, int height, double fps, double seconds, double startSeconds)
    : width_(width),
      height_(height),
      fps_(fps),
      start_(startSeconds),
      frameCount_(std::max(1L, std::lround(seconds * fps))) {}

bool DemoClip::Next(Image* frame) {
  if (next_ >= frameCount_) return false;
  *frame = RenderDemoFrame(width_, height_, start_ + next_ / fps_);
  ++next_;
  return true;
}

}  // namespace orvohost
