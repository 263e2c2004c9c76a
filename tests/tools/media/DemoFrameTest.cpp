// The demo clip's figure: each pixel tests only the parts that reach it, and
// the frame equals, byte for byte, the one that tests every part everywhere.
#include <gtest/gtest.h>

#include "media/DemoClip.h"

namespace {

TEST(DemoFrame, OnlyNearbyPartsGiveTheSameFrameAsEveryPart) {
  struct Case {
    int width, height;
    double seconds;
  };
  // Sizes with odd sides and other aspects; times across the dance.
  const Case cases[] = {{640, 360, 0.0}, {640, 360, 1.37}, {1280, 720, 2.9}, {97, 55, 0.6},
                        {64, 36, 3.3},   {360, 640, 1.1},  {33, 19, 2.05},   {200, 200, 0.25}};
  for (const Case& c : cases) {
    const orvohost::Image fast = orvohost::RenderDemoFrame(c.width, c.height, c.seconds);
    const orvohost::Image every = orvohost::RenderDemoFrameEveryPart(c.width, c.height, c.seconds);
    std::size_t covered = 0, differing = 0;
    for (std::size_t i = 0; i < fast.rgba.size(); ++i) {
      differing += fast.rgba[i] != every.rgba[i];
      covered += i % 4 == 3 && every.rgba[i] > 0;
    }
    EXPECT_GT(covered, 0u) << c.width << "x" << c.height << " at " << c.seconds;
    EXPECT_EQ(differing, 0u) << c.width << "x" << c.height << " at " << c.seconds;
  }
}

}  // namespace
