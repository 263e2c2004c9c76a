// The same fixed input through the loaded plugin on every system: a short
// clip of a block moving over the test card. The last frame is written to
// test-output/cross-platform-frame.pam in the build folder; when
// ORVO_REFERENCE_FRAME names a frame written by another build (the Linux
// library, when the Windows DLL runs under Wine), the two must agree within 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/PluginFixture.h"

namespace orvo::test {
namespace {

constexpr int kW = 96;
constexpr int kH = 54;
constexpr int kFrames = 8;

Image RenderClip() {
  PluginRig rig(kW, kH);
  if (!rig.Ok()) return {};
  rig.Set("Threshold", 0.3f);
  for (int frame = 0; frame < kFrames; ++frame) {
    Image input = TestCard(kW, kH);
    const int x = 20 + 6 * frame;
    input.FillRect(x, 24, x + 14, 44, 240, 200, 60, 255);
    if (!rig.Render(input, frame / 30.0).Succeeded()) {
      ADD_FAILURE() << "frame " << frame << " failed";
      return {};
    }
  }
  return rig.Output();
}

// Portable arbitrary map (PAM), RGB_ALPHA, rows as stored (bottom row first).
void WritePam(const Image& image, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P7\nWIDTH " << image.width << "\nHEIGHT " << image.height
      << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  out.write(reinterpret_cast<const char*>(image.rgba.data()),
            static_cast<std::streamsize>(image.rgba.size()));
}

bool ReadPam(const std::string& path, Image* image) {
  std::ifstream in(path, std::ios::binary);
  std::string line, key;
  if (!std::getline(in, line) || line != "P7") return false;
  while (std::getline(in, line) && line != "ENDHDR") {
    std::istringstream fields(line);
    fields >> key;
    if (key == "WIDTH") fields >> image->width;
    if (key == "HEIGHT") fields >> image->height;
  }
  if (image->width <= 0 || image->height <= 0) return false;
  image->rgba.resize(static_cast<std::size_t>(image->width) * image->height * 4);
  in.read(reinterpret_cast<char*>(image->rgba.data()),
          static_cast<std::streamsize>(image->rgba.size()));
  return static_cast<std::size_t>(in.gcount()) == image->rgba.size();
}

TEST(CrossPlatformFrame, ClipRendersTheSameEveryTimeAndMatchesTheReference) {
  const Image first = RenderClip();
  ASSERT_EQ(first.rgba.size(), static_cast<std::size_t>(kW) * kH * 4);
  // The wall clock differs between the two runs: only the host's time counts.
  EXPECT_EQ(RenderClip().rgba, first.rgba) << "the clip depends on more than its input";

  const std::filesystem::path folder = std::filesystem::path(ORVO_BINARY_DIR) / "test-output";
  std::filesystem::create_directories(folder);
  WritePam(first, folder / "cross-platform-frame.pam");

  const char* reference = std::getenv("ORVO_REFERENCE_FRAME");
  if (!reference || !*reference) return;
  Image expected;
  ASSERT_TRUE(ReadPam(reference, &expected)) << "cannot read " << reference;
  ASSERT_EQ(expected.width, kW);
  ASSERT_EQ(expected.height, kH);
  int worst = 0, differing = 0;
  for (std::size_t i = 0; i < first.rgba.size(); ++i) {
    const int d = std::abs(first.rgba[i] - expected.rgba[i]);
    worst = std::max(worst, d);
    differing += d > 1;
  }
  EXPECT_LE(worst, 1) << differing << " channel values differ by more than 1 from " << reference;
  std::printf("cross-platform frame: largest difference %d from %s\n", worst, reference);
}

}  // namespace
}  // namespace orvo::test
