// The frame schedule's decisions: field size, render scale, render size and
// output path.
#include <gtest/gtest.h>

#include <limits>

#include "fx/FrameLayout.h"

namespace orvo::test {
namespace {

using fx::OutputPath;

// Each expected height is 480 x h / w, rounded to nearest and held between 16 and 1024. For
// example 640 x 481 gives 360.75 and so 361, 10000 x 100 gives 4.8 and so 16, and 1080 x 2340
// gives 1040 and so 1024. A viewport with a zero side gets 480.
TEST(FrameLayout, FieldHeightFollowsTheViewportAspect) {
  struct Case {
    unsigned w, h;
    int fieldH;
  } const cases[] = {
      {1920, 1080, 270}, {1080, 1920, 853}, {10, 1, 48},     {10000, 100, 16},
      {4000, 100, 16},   {0, 0, 480},       {64, 36, 270},   {1280, 720, 270},
      {960, 1, 16},      {1, 0, 480},       {640, 481, 361},
      // Tall and narrow: the fields stop at 1024 rows, which GL can make.
      {480, 1024, 1024}, {479, 1024, 1024}, {16, 1000, 1024}, {32, 2160, 1024},
      {1, 2160, 1024},   {1080, 2340, 1024},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fx::FieldHeightFor(c.w, c.h), c.fieldH) << c.w << " x " << c.h;
}

// 480 x 4294967295 / 1 is far past an int: the height stops at the largest
// field instead of overflowing (the sanitizer run traps the conversion).
TEST(FrameLayout, FieldHeightOfAnExtremelyTallViewportSaturates) {
  for (unsigned w : {1u, 2u, 64u})
    EXPECT_EQ(fx::FieldHeightFor(w, 0xFFFFFFFFu), fx::kMaxFieldHeight) << w;
  // Equal sides must give exactly 480 even at the largest unsigned value. A product kept in 32
  // bits would wrap to 4294966816 and divide down to 0.
  EXPECT_EQ(fx::FieldHeightFor(0xFFFFFFFFu, 0xFFFFFFFFu), 480);
}

// Options 0 to 3 stand for Auto, Full, 75 % and 50 %. In the Auto rows, 7680 x 4320 has four times
// the pixels of 3840 x 2160, and the root of 1/4 is the expected 0.5. At 4000 x 2200 the same root
// is about 0.97, and the scale stays 1.
TEST(FrameLayout, RenderScaleAndSize) {
  struct Case {
    const char* name;
    bool hasParam;
    float option;
    int w, h;
    float scale;
    int wr, hr;
  } const cases[] = {
      {"Full", true, 1.0f, 1920, 1080, 1.0f, 1920, 1080},
      {"75% at 1920 x 1080", true, 2.0f, 1920, 1080, 0.75f, 1440, 810},
      {"50% at 16 x 16 keeps the minimum", true, 3.0f, 16, 16, 0.5f, 16, 16},
      {"Auto at 3840 x 2160 stays full", true, 0.0f, 3840, 2160, 1.0f, 3840, 2160},
      {"Auto at 7680 x 4320 halves", true, 0.0f, 7680, 4320, 0.5f, 3840, 2160},
      {"Auto below the 0.92 root stays full", true, 0.0f, 4000, 2200, 1.0f, 4000, 2200},
      {"no parameter means Auto", false, 3.0f, 1920, 1080, 1.0f, 1920, 1080},
      {"option rounded to nearest: 2.4 is 75%", true, 2.4f, 100, 100, 0.75f, 75, 75},
      {"option rounded to nearest: 2.6 is 50%", true, 2.6f, 100, 100, 0.5f, 50, 50},
      {"unknown option is Auto", true, 7.0f, 100, 100, 1.0f, 100, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const float scale = fx::RenderScaleFor(c.hasParam, c.option, c.w, c.h);
    EXPECT_FLOAT_EQ(scale, c.scale);
    // The sizes are worked out from the scale just returned, so a wrong scale shows up here as
    // well. Each side has its own minimum of 16: half of 16 would be 8.
    EXPECT_EQ(fx::RenderSizeFor(c.w, scale), c.wr);
    EXPECT_EQ(fx::RenderSizeFor(c.h, scale), c.hr);
  }
}

// The rows fix an order of preference. Debris wins when the rounded material is not 0, the amount
// is above 0.001 and its programs are ready, even if a reduced target is ready too. Next comes
// Reduced, for a scale under 0.999 with its target ready, and Direct takes the rest.
TEST(FrameLayout, OutputPath) {
  struct Case {
    const char* name;
    float material, debris;
    bool debrisReady;
    float scale;
    bool reducedReady;
    OutputPath path;
  } const cases[] = {
      {"defaults", 0.0f, 0.35f, false, 1.0f, false, OutputPath::Direct},
      {"Material None with Debris 1", 0.0f, 1.0f, true, 1.0f, false, OutputPath::Direct},
      {"debris ready", 2.0f, 0.5f, true, 0.5f, true, OutputPath::Debris},
      {"debris at 0.001 is off", 2.0f, 0.001f, true, 1.0f, false, OutputPath::Direct},
      {"debris not ready falls to reduced", 2.0f, 0.5f, false, 0.5f, true, OutputPath::Reduced},
      {"reduced", 0.0f, 0.0f, false, 0.75f, true, OutputPath::Reduced},
      {"reduced target missing", 0.0f, 0.0f, false, 0.75f, false, OutputPath::Direct},
      {"scale 0.999 is full", 0.0f, 0.0f, false, 0.999f, true, OutputPath::Direct},
      {"Material 0.4 rounds to None", 0.4f, 1.0f, true, 1.0f, false, OutputPath::Direct},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fx::ChooseOutputPath(c.material, c.debris, c.debrisReady, c.scale, c.reducedReady),
              c.path)
        << c.name;
}

}  // namespace
}  // namespace orvo::test
