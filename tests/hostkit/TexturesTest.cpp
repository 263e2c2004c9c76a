// Host textures and framebuffers: what is uploaded is what the plugin sees,
// in the corner and orientation the FFGL records promise.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "Hostkit.h"
#include "support/GLTestContext.h"

namespace {

// An asymmetric card: every pixel distinct enough that flips and shifts show.
std::vector<std::uint8_t> TestCard(int width, int height) {
  // The cast comes first so that the whole product is computed in std::size_t and not in int.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Rows are tightly packed with four bytes a pixel: at width 20, pixel (1, 1) starts at byte
      // (1 * 20 + 1) * 4 = 84.
      std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      // Red follows x alone and green y alone, so a wrong texel tells where it came from. At 20x12
      // the largest values are 171, 143 and 123; red would wrap from width 30 on and green from
      // height 21 on.
      p[0] = static_cast<std::uint8_t>(x * 9);
      p[1] = static_cast<std::uint8_t>(y * 13);
      p[2] = static_cast<std::uint8_t>((x + 2 * y) * 3);
      p[3] = 255;
    }
  return pixels;
}

// One upload to try: the row order of the input and the spare texels to the right of and above the
// image. There is no left or bottom padding because the image has to start at texel (0, 0).
struct UploadCase {
  const char* name;
  hostkit::RowOrder order;
  int padRight;
  int padTop;
};

// Joins the GL context fixture to gtest's parameter, so each case runs as a test of its own.
class UploadRoundTrip : public orvo::test::GLTest,
                        public ::testing::WithParamInterface<UploadCase> {};

TEST_P(UploadRoundTrip, ImageSitsInTheLowerLeftCornerOfTheHardwareTexture) {
  const UploadCase& c = GetParam();
  const int width = 20, height = 12;
  const std::vector<std::uint8_t> card = TestCard(width, height);
  hostkit::TexturePadding padding;
  padding.right = c.padRight;
  padding.top = c.padTop;
  // Four different values show a swapped channel in the padding too, and alpha 4 can't be mistaken
  // for the card's 255.
  padding.fill = {1, 2, 3, 4};
  hostkit::InputTexture texture;
  ASSERT_TRUE(texture.Upload(card.data(), width, height, c.order, padding));

  // Width and Height describe the image, the hardware sizes the whole texture: with padding 7 and
  // 5, a 20x12 image lies in a 27x17 texture.
  const FFGLTextureStruct& record = texture.Record();
  EXPECT_EQ(record.Width, static_cast<FFUInt32>(width));
  EXPECT_EQ(record.Height, static_cast<FFUInt32>(height));
  EXPECT_EQ(record.HardwareWidth, static_cast<FFUInt32>(width + c.padRight));
  EXPECT_EQ(record.HardwareHeight, static_cast<FFUInt32>(height + c.padTop));

  const int hw = width + c.padRight, hh = height + c.padTop;
  // Read bottom-up whatever the upload order was, so row 0 here is the lowest texel row in each
  // case.
  const std::vector<std::uint8_t> texels = texture.ReadBack(hostkit::RowOrder::BottomUp);
  ASSERT_EQ(texels.size(), static_cast<std::size_t>(hw) * hh * 4);
  for (int y = 0; y < hh; ++y)
    for (int x = 0; x < hw; ++x) {
      const std::uint8_t* got = &texels[(static_cast<std::size_t>(y) * hw + x) * 4];
      // The padding colour is expected unless the texel lies inside the image.
      const std::uint8_t* want = padding.fill.data();
      if (x < width && y < height) {
        // Bottom-up input row y is texel row y; top-down input row y is texel row h-1-y.
        const int sourceRow = c.order == hostkit::RowOrder::BottomUp ? y : height - 1 - y;
        // With top-down input of height 12, texel row 0 is compared with input row 11.
        want = &card[(static_cast<std::size_t>(sourceRow) * width + x) * 4];
      }
      // A fatal check stops at the first wrong texel; a flipped image would otherwise report
      // hundreds.
      for (int k = 0; k < 4; ++k)
        ASSERT_EQ(got[k], want[k]) << c.name << " texel (" << x << ", " << y << ") channel " << k;
    }
}

// Right and top padding differ in the padded rows, so exchanging them fails the size checks. The
// names become test names, where gtest allows no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, UploadRoundTrip,
    ::testing::Values(UploadCase{"BottomUpExact", hostkit::RowOrder::BottomUp, 0, 0},
                      UploadCase{"TopDownExact", hostkit::RowOrder::TopDown, 0, 0},
                      UploadCase{"BottomUpPadded", hostkit::RowOrder::BottomUp, 7, 5},
                      UploadCase{"TopDownPadded", hostkit::RowOrder::TopDown, 12, 3}),
    [](const ::testing::TestParamInfo<UploadCase>& row) { return std::string(row.param.name); });

class HostFramebufferTest : public orvo::test::GLTest {};

TEST_F(HostFramebufferTest, ReadsBackWhatWasDrawnInBothRowOrders) {
  hostkit::HostFramebuffer output;
  ASSERT_TRUE(output.Create(8, 6));
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, output.Framebuffer());
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Paint only the bottom row red, so the row order shows.
  glEnable(GL_SCISSOR_TEST);
  // glClear respects the scissor box, so the second clear reaches only y = 0 and the other five
  // rows stay blue.
  glScissor(0, 0, 8, 1);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  // Restored before the reads, so the check at the end tests what ReadRGBA8 does to the binding
  // and not what this test did.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));

  const auto bottomUp = output.ReadRGBA8(hostkit::RowOrder::BottomUp);
  const auto topDown = output.ReadRGBA8(hostkit::RowOrder::TopDown);
  ASSERT_EQ(bottomUp.size(), 8u * 6 * 4);
  EXPECT_EQ(bottomUp[0], 255);  // first row in memory is the bottom one
  EXPECT_EQ(bottomUp[2], 0);
  EXPECT_EQ(topDown[0], 0);
  EXPECT_EQ(topDown[2], 255);
  // Row 5 of 6, at 8 pixels a row and 4 bytes a pixel, starts at byte 160.
  EXPECT_EQ(topDown[(5 * 8) * 4], 255);  // last row in memory is the bottom one
  GLint now = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &now);
  EXPECT_EQ(now, previous) << "reading back must not change the host's binding";
}

TEST(AlphaConversion, PremultiplyThenUnpremultiplyStaysWithinRounding) {
  struct Case {
    const char* name;
    std::array<std::uint8_t, 4> straight;
    std::array<std::uint8_t, 4> premultiplied;
  };
  // For the half row, 200 * 128 / 255 is 100.4, and the other channels give 50.2 and 25.1.
  const Case cases[] = {
      {"opaque", {200, 100, 50, 255}, {200, 100, 50, 255}},
      {"half", {200, 100, 50, 128}, {100, 50, 25, 128}},
      {"transparent", {200, 100, 50, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::array<std::uint8_t, 4> p = c.straight;
    hostkit::Premultiply(p.data(), 1);
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(p[k], c.premultiplied[k], 1) << c.name << " premultiplied channel " << k;
    // Works on the rounded premultiplied values, so their error grows: at alpha 128 a step of 1
    // becomes 255 / 128, about 2, hence the wider tolerance.
    hostkit::Unpremultiply(p.data(), 1);
    for (int k = 0; k < 3; ++k) {
      // At alpha 0 the colour is lost in premultiplying and can't be recovered, so 0 is expected
      // in its place.
      const int expected = c.straight[3] ? c.straight[k] : 0;
      EXPECT_NEAR(p[k], expected, 2) << c.name << " straight channel " << k;
    }
  }
}

}  // namespace
