// What the streak and the ten materials look like, pinned by stored images
// (tests/golden/*.png, written by scripts/update-golden.sh, never by a test).
// llvmpipe is deterministic on one machine and differs by at most 1 per
// channel between machines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "GoldenCases.h"

namespace orvo::golden {
namespace {

constexpr int kMaxDifference = 1;      // per channel, any pixel
constexpr double kMeanDifference = 0.1;  // per channel, over the image

// The largest |a - b| of each pixel's four channels, 32 times brighter, as
// opaque grey.
test::Image Difference(const test::Image& a, const test::Image& b) {
  test::Image d = a;
  for (std::size_t i = 0; i < d.rgba.size(); i += 4) {
    int diff = 0;
    for (int c = 0; c < 4; ++c) diff = std::max(diff, std::abs(a.rgba[i + c] - b.rgba[i + c]));
    const auto grey = static_cast<std::uint8_t>(std::min(255, diff * 32));
    d.rgba[i] = d.rgba[i + 1] = d.rgba[i + 2] = grey;
    d.rgba[i + 3] = 255;
  }
  return d;
}

std::string CaseName(const ::testing::TestParamInfo<GoldenCase>& param) {
  std::string name = param.param.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesTheStoredImage) {
  ASSERT_TRUE(test::EnsureGLContext());
  const GoldenCase& golden = GetParam();
  const test::Image actual = RenderGolden(golden);
  ASSERT_EQ(actual.width, kWidth) << "the frame did not render";
  const std::string path = GoldenPath(golden.name);
  const test::Image expected = LoadGolden(path);
  ASSERT_EQ(expected.width, kWidth) << path << " missing or unreadable: run scripts/update-golden.sh";
  ASSERT_EQ(expected.height, kHeight) << path;

  int worst = 0;
  double sum = 0.0;
  for (std::size_t i = 0; i < actual.rgba.size(); ++i) {
    const int diff = std::abs(actual.rgba[i] - expected.rgba[i]);
    worst = std::max(worst, diff);
    sum += diff;
  }
  const double mean = sum / static_cast<double>(actual.rgba.size());
  if (worst <= kMaxDifference && mean <= kMeanDifference) return;

  const std::filesystem::path folder = std::filesystem::path(ORVO_BINARY_DIR) / "golden-failures";
  std::filesystem::create_directories(folder);
  const std::string actualPath = (folder / (golden.name + "-actual.png")).string();
  const std::string diffPath = (folder / (golden.name + "-difference.png")).string();
  SaveGolden(actualPath, actual);
  SaveGolden(diffPath, Difference(actual, expected));
  ADD_FAILURE() << golden.name << ": largest difference " << worst << " (at most "
                << kMaxDifference << "), mean " << mean << " (at most " << kMeanDifference
                << ")\n  expected " << path << "\n  actual   " << actualPath
                << "\n  difference (x32) " << diffPath;
}

INSTANTIATE_TEST_SUITE_P(Looks, Golden, ::testing::ValuesIn(GoldenCases()), CaseName);

}  // namespace
}  // namespace orvo::golden
