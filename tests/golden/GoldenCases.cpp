/*
 * Defines the golden cases, renders them through the plugin, and stores and loads their images.
 * RenderGolden feeds Figure frames at successive times to one rig and returns its last output. Rig
 * images run bottom row first, while demo frames and image files run top row first, so Flipped
 * stands at each crossing; files also hold straight alpha where the rest is premultiplied. A
 * failed render or load gives an empty image, which callers detect by its width.
 */
#include "GoldenCases.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "media/DemoClip.h"
#include "media/Image.h"
#include "media/MediaReader.h"
#include "media/MediaWriter.h"

namespace orvo::golden {
namespace {

constexpr double kFps = 30.0;
constexpr double kStart = 1.0;  // seconds into the demo's dance

// Top-row-first to bottom-row-first, and back (the same flip).
test::Image Flipped(const std::vector<std::uint8_t>& rgba, int width, int height) {
  test::Image image;
  image.width = width;
  image.height = height;
  image.rgba.resize(rgba.size());
  // Bytes per row. rgba must hold height rows of this size, because the copy below goes by width
  // and height and not by the vector's length.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(&image.rgba[static_cast<std::size_t>(height - 1 - y) * row],
                &rgba[static_cast<std::size_t>(y) * row], row);
  return image;
}

// The demo's dancing figure, premultiplied; over a dark blue-to-violet ramp
// when opaque, so that every pixel is covered and the ground is not flat.
test::Image Figure(double seconds, bool keyed) {
  orvohost::Image frame = orvohost::RenderDemoFrame(kWidth, kHeight, seconds);
  if (!keyed) {
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        std::uint8_t* p = frame.At(x, y);
        const unsigned inverse = 255u - p[3];
        // Red runs from 20 to 59 across, green stays at 18 and blue runs from 60 to 109 down the
        // frame.
        const unsigned ground[3] = {20u + 40u * static_cast<unsigned>(x) / kWidth, 18u,
                                    60u + 50u * static_cast<unsigned>(y) / kHeight};
        // The figure is premultiplied, so just the ground is weighted, and adding 127 rounds to
        // nearest. With alpha 128 the inverse is 127, and ground 18 adds (2286 + 127) / 255 = 9,
        // where plain truncation gives 8.
        for (int c = 0; c < 3; ++c)
          p[c] = static_cast<std::uint8_t>(p[c] + (ground[c] * inverse + 127u) / 255u);
        p[3] = 255;
      }
  }
  return Flipped(frame.rgba, kWidth, kHeight);
}

}  // namespace

// A name is also the stored file's name, so renaming a case means storing its image again.
std::vector<GoldenCase> GoldenCases() {
  std::vector<GoldenCase> cases = {
      {"streak-defaults-opaque", false, {}, 2},
      {"streak-defaults-keyed", true, {}, 2},
      {"streak-length-direction-opaque", false, {{"Length", 1.0f}, {"Direction", 135.0f}}, 2},
      {"streak-threshold-keyed", true, {{"Threshold", 0.2f}, {"Length", 0.8f}}, 2},
      {"streak-studio3d-opaque", false, {{"Studio_3D", 1.0f}, {"Volume_3D", 0.7f}}, 2},
      {"streak-motion-reveal-keyed",
       true,
       {{"Motion_Mode", 1.0f}, {"Motion", 1.0f}, {"Direction", 180.0f}},
       8},
  };
  // The order must follow the plugin's option list: "sparks" at index 7 is sent as Material 9.
  const char* const materials[] = {"fragment", "solid", "leaf-paper", "water", "viscous",
                                   "gas-fire", "light",    "sparks",     "sand-dust", "digital"};
  for (int m = 0; m < 10; ++m) {
    // Options: "None", "Auto", then the ten materials in order.
    cases.push_back({std::string("material-") + materials[m],
                     true,
                     {{"Material", static_cast<float>(m + 2)}, {"Debris", 1.0f}, {"Scope", 1.0f}},
                     12});
  }
  return cases;
}

test::Image RenderGolden(const GoldenCase& golden) {
  test::PluginRig rig(kWidth, kHeight);
  if (!rig.Ok()) return {};
  for (const auto& [name, value] : golden.params) rig.Set(name, value);
  for (int frame = 0; frame < golden.frames; ++frame) {
    // Frame 0 is at 1.0 s, so a two-frame case ends at about 1.033 s.
    const double seconds = kStart + frame / kFps;
    if (!rig.Render(Figure(seconds, golden.keyed), seconds).Succeeded()) return {};
  }
  return rig.Output();
}

std::string GoldenPath(const std::string& name) {
  return std::string(ORVO_SOURCE_DIR) + "/tests/golden/" + name + ".png";
}

test::Image LoadGolden(const std::string& path) {
  // An exception and a file without a frame end alike in an empty image, which lets the test name
  // the missing file.
  try {
    auto source = orvohost::OpenMedia(path, 0.0);
    orvohost::Image straight;
    if (!source->Next(&straight)) return {};
    const orvohost::Image premultiplied = orvohost::ToPremultiplied(straight);
    return Flipped(premultiplied.rgba, premultiplied.width, premultiplied.height);
  } catch (const std::exception&) {
    return {};
  }
}

void SaveGolden(const std::string& path, const test::Image& image) {
  const test::Image topDown = Flipped(image.rgba, image.width, image.height);
  orvohost::Image premultiplied(image.width, image.height, true);
  premultiplied.rgba = topDown.rgba;
  orvohost::WritePng(path, orvohost::ToStraight(premultiplied));
}

}  // namespace orvo::golden
