// The assembled streak main program: it compiles and links with the effect
// vertex stage, and a few parameter settings with known outcomes render as
// expected on a small frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "EffectProgramText.h"
#include "GlslEvaluator.h"
#include "gl/GL.h"
#include "gl/RenderTarget.h"
#include "gl/ScopedBindings.h"
#include "gl/ScreenQuad.h"
#include "gl/ShaderProgram.h"
#include "orvo_core_texts.h"
#include "support/GLTestContext.h"
#include "support/StreakCatalogue.h"

namespace orvo::test {
namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 9;

class StreakProgramTest : public GLTest {
 protected:
  // Every parameter at its default, with the inertia off (no fields here).
  std::map<std::string, float> Defaults() const {
    std::map<std::string, float> values = DefaultValues();
    values["Inertia"] = 0.0f;
    return values;
  }

  // Draws the main program over a kWidth x kHeight float target.
  std::vector<float> Render(const FloatTexture& input,
                            const std::map<std::string, float>& parameters) {
    return RenderStreakMain(kWidth, kHeight, {{0, input.Name()}}, [&](gl::ShaderProgram& program) {
      for (const auto& [name, value] : parameters) program.SetFloat(name.c_str(), value);
    });
  }
};

// A premultiplied card: red rises to the right, green upwards, opaque on the
// left half and half covered on the right.
std::vector<float> GradientCard() {
  std::vector<float> rgba;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float alpha = x < kWidth / 2 ? 1.0f : 0.5f;
      rgba.insert(rgba.end(),
                  {x / 15.0f * 0.5f * alpha, y / 8.0f * 0.5f * alpha, 0.25f * alpha, alpha});
    }
  }
  return rgba;
}

TEST_F(StreakProgramTest, MainProgramCompilesAndLinks) {
  const std::string fragment = StreakMainFragment();
  gl::ShaderProgram program;
  testing::internal::CaptureStdout();
  const bool compiled = program.Compile(glsl::kEffectVertex, nullptr, fragment.c_str());
  const std::string diagnostics = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(compiled) << diagnostics;
  EXPECT_TRUE(program.IsReady());
  EXPECT_EQ(diagnostics, "");
  program.Release();
}

TEST_F(StreakProgramTest, KnownSettingsRenderAsExpected) {
  const std::vector<float> card = GradientCard();
  FloatTexture input(kWidth, kHeight, card);
  struct Row {
    const char* name;
    std::map<std::string, float> changes;
    float colourFactor;  // expected output = input * factor in rgb, alpha kept
  };
  const Row rows[] = {
      {"Threshold 1 leaves only the darkened image", {{"Threshold", 1.0f}}, 0.06075f},
      {"Mix 0 passes the input through", {{"Mix", 0.0f}}, 1.0f},
  };
  for (const Row& row : rows) {
    std::map<std::string, float> parameters = Defaults();
    for (const auto& [name, value] : row.changes) parameters[name] = value;
    const std::vector<float> out = Render(input, parameters);
    ASSERT_EQ(out.size(), card.size()) << row.name;
    float worst = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const float expected = (i % 4 == 3) ? card[i] : card[i] * row.colourFactor;
      worst = std::max(worst, std::fabs(out[i] - expected));
    }
    EXPECT_LT(worst, 1e-5f) << row.name;
  }
}

TEST_F(StreakProgramTest, BrightPixelStreaksAlongTheDirection) {
  // One white pixel in the middle row of a transparent frame.
  std::vector<float> card(kWidth * kHeight * 4, 0.0f);
  const int spotX = 5, spotY = 4;
  for (int c = 0; c < 4; ++c) card[(spotY * kWidth + spotX) * 4 + c] = 1.0f;
  FloatTexture input(kWidth, kHeight, card);
  auto alphaAt = [](const std::vector<float>& out, int x, int y) {
    return out[(y * kWidth + x) * 4 + 3];
  };

  std::map<std::string, float> parameters = Defaults();
  const std::vector<float> right = Render(input, parameters);
  ASSERT_FALSE(right.empty());
  EXPECT_GT(alphaAt(right, spotX + 2, spotY), 0.1f) << "streak thrown to the right";
  EXPECT_EQ(alphaAt(right, spotX - 2, spotY), 0.0f) << "nothing to the left";
  EXPECT_EQ(alphaAt(right, spotX + 2, spotY + 2), 0.0f) << "nothing above";
  EXPECT_GT(alphaAt(right, spotX + 1, spotY), alphaAt(right, spotX + 3, spotY))
      << "fades with distance";

  parameters["Direction"] = 90.0f;
  const std::vector<float> up = Render(input, parameters);
  ASSERT_FALSE(up.empty());
  EXPECT_GT(alphaAt(up, spotX, spotY + 2), 0.1f) << "streak thrown upwards";
  EXPECT_EQ(alphaAt(up, spotX, spotY - 2), 0.0f) << "nothing below";
  EXPECT_EQ(alphaAt(up, spotX + 2, spotY), 0.0f) << "nothing to the right";
}

}  // namespace
}  // namespace orvo::test
