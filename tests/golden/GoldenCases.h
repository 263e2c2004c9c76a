// The looks pinned by stored images: the streak at its defaults and at a few
// settings on an opaque and a keyed moving figure, and each of the ten debris
// materials at a fixed frame of the keyed figure.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/PluginFixture.h"

namespace orvo::golden {

constexpr int kWidth = 160;
constexpr int kHeight = 90;

struct GoldenCase {
  std::string name;  // the stored image is tests/golden/<name>.png
  bool keyed;        // the figure over transparency, else over an opaque ground
  std::vector<std::pair<std::string, float>> params;
  int frames;  // rendered at 30 fps; the last one is the image
};

std::vector<GoldenCase> GoldenCases();
// Test names and messages show a case by its name.
inline void PrintTo(const GoldenCase& golden, std::ostream* out) { *out << golden.name; }

// The case's last frame as the host's framebuffer holds it: premultiplied,
// bottom row first.
test::Image RenderGolden(const GoldenCase& golden);

// The stored image of a case, premultiplied and bottom row first; empty when
// there is none.
test::Image LoadGolden(const std::string& path);
// Writes a premultiplied, bottom-row-first image as a straight-alpha PNG.
void SaveGolden(const std::string& path, const test::Image& image);

std::string GoldenPath(const std::string& name);

}  // namespace orvo::golden
