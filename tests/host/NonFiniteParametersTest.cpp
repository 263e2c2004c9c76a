// Hosts do send infinities: through the loaded plugin, a non-finite value is
// kept as sent but the picture is the one of the parameter's default.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "support/PluginFixture.h"

namespace orvo::test {
namespace {

// Renders the same moving figure through two instances of the plugin, one left at the default of a
// parameter and one sent an infinity or NaN for it, and compares the last pictures. Extra settings
// go to both rigs, and both get equal frames at equal times, so only the non-finite value can make
// them differ. The value is then read back to see that it was stored as sent.
constexpr float kInf = std::numeric_limits<float>::infinity();

// A figure moving right over a transparent ground.
Image MovingFigure(int width, int height, int frame) {
  Image image = Image::Filled(width, height, 0, 0, 0, 0);
  // At width 64 the left edge stands at 16, 19, 22 and 25 over the four frames, so the figure
  // stays inside the picture.
  const int x = width / 4 + 3 * frame;
  image.FillRect(x, height / 4, x + width / 4, 3 * height / 4, 230, 200, 160, 255);
  return image;
}

// Counts alpha as well as colour, so an opaque black pixel shows too.
bool AnyPixelShows(const Image& image) {
  for (std::uint8_t v : image.rgba)
    if (v != 0) return true;
  return false;
}

struct Case {
  const char* name;
  std::vector<std::pair<const char*, float>> settings;  // besides the defaults
  const char* parameter;
  float value;
};

TEST(NonFiniteParameters, PictureIsTheOneOfTheDefault) {
  const Case cases[] = {
      {"Motion +inf with the motion reveal on", {{"Motion_Mode", 1.0f}}, "Motion", kInf},
      {"Motion NaN with the motion reveal on",
       {{"Motion_Mode", 1.0f}},
       "Motion",
       std::numeric_limits<float>::quiet_NaN()},
      {"Inertia +inf on a transparent ground", {}, "Inertia", kInf},
      {"Inertia -inf on a transparent ground", {}, "Inertia", -kInf},
  };
  constexpr int kWidth = 64, kHeight = 36, kFrames = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginRig reference(kWidth, kHeight);
    PluginRig tested(kWidth, kHeight);
    ASSERT_TRUE(reference.Ok() && tested.Ok());
    for (const auto& [name, value] : c.settings) {
      reference.Set(name, value);
      tested.Set(name, value);
    }
    // Only the tested rig gets this value; the reference keeps the default that the picture is
    // compared with.
    tested.Set(c.parameter, c.value);
    for (int f = 0; f < kFrames; ++f) {
      const Image input = MovingFigure(kWidth, kHeight, f);
      ASSERT_TRUE(reference.Render(input, f / 30.0).Succeeded());
      ASSERT_TRUE(tested.Render(input, f / 30.0).Succeeded());
    }
    const Image expected = reference.Output();
    const Image actual = tested.Output();
    // Two blank pictures would match and prove nothing.
    ASSERT_TRUE(AnyPixelShows(expected));
    // One step of 255 is allowed for rounding.
    EXPECT_LE(MaxDifference(expected, actual), 1);
    const std::optional<float> stored = tested.Instance().GetParameter(c.parameter);
    ASSERT_TRUE(stored);
    // NaN is unequal even to itself, so it needs isnan; the infinities compare as usual.
    if (std::isnan(c.value))
      EXPECT_TRUE(std::isnan(*stored));
    else
      EXPECT_EQ(*stored, c.value) << "the stored value is what the host sent";
  }
}

}  // namespace
}  // namespace orvo::test
