// The host-side frame adapter against the reference path (the host program's
// CPU premultiply and bottom-row-first upload): for each host convention the
// plugin must read the same input and the host must get the same output,
// converted back, on a real GL 4.1 context with the real plugin.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FrameAdapter.h"
#include "support/PluginFixture.h"

namespace {

using hostkit::HostAlpha;
using hostkit::RowOrder;

constexpr int kWidth = 40;
constexpr int kHeight = 24;

// Straight alpha, top row first: a ramp whose rows differ (flips show), a
// keyed-out block and partly transparent columns.
std::vector<std::uint8_t> KeyedCard() {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
      p[0] = static_cast<std::uint8_t>(x * 6);
      p[1] = static_cast<std::uint8_t>(y * 10);
      p[2] = static_cast<std::uint8_t>(y < 6 && x < 12 ? 250 : 40);
      const bool keyed = x >= 20 && x < 28 && y >= 4 && y < 12;
      p[3] = keyed ? 0 : x >= 32 ? static_cast<std::uint8_t>(60 + y * 5) : 255;
    }
  return rgba;
}

// `straightTopDown` as a host of `convention` keeps it.
std::vector<std::uint8_t> InConvention(std::vector<std::uint8_t> straightTopDown,
                                       const hostkit::HostConvention& convention) {
  if (convention.alpha == HostAlpha::Premultiplied)
    hostkit::Premultiply(straightTopDown.data(), straightTopDown.size() / 4);
  if (convention.rows == RowOrder::BottomUp) hostkit::FlipRows(straightTopDown, kWidth, kHeight);
  return straightTopDown;
}

// A host's frame in its convention back to the plugin's: premultiplied, bottom row first.
std::vector<std::uint8_t> ToPluginConvention(std::vector<std::uint8_t> host,
                                             const hostkit::HostConvention& convention) {
  if (convention.alpha == HostAlpha::Straight) hostkit::Premultiply(host.data(), host.size() / 4);
  if (convention.rows == RowOrder::TopDown) hostkit::FlipRows(host, kWidth, kHeight);
  return host;
}

hostkit::GLTexture Upload(const std::vector<std::uint8_t>& rgba) {
  hostkit::GLTexture texture = hostkit::MakeRGBA8Texture(kWidth, kHeight);
  glBindTexture(GL_TEXTURE_2D, texture.Get());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // Linear, as GStreamer's GL memory and the reference's input texture: the
  // plugin samples between texels, and a host already in its convention
  // hands it this texture itself.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

// A texture's texels in GL's order (row 0 first).
std::vector<std::uint8_t> ReadTexture(unsigned texture) {
  hostkit::GLFramebuffer framebuffer = hostkit::MakeFramebufferFor(texture);
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer.Get());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return rgba;
}

int MaxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return 256;
  int most = 0;
  for (std::size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(a[i] - b[i]));
  return most;
}

class FrameAdapterTest : public orvo::test::GLTest {};

TEST_F(FrameAdapterTest, EachHostConventionMatchesTheReferencePath) {
  struct Case {
    const char* name;
    hostkit::HostConvention convention;
  };
  const Case cases[] = {
      {"top row first, straight (GStreamer, frei0r)", {RowOrder::TopDown, HostAlpha::Straight}},
      {"top row first, premultiplied", {RowOrder::TopDown, HostAlpha::Premultiplied}},
      {"bottom row first, straight", {RowOrder::BottomUp, HostAlpha::Straight}},
      {"bottom row first, premultiplied (the plugin's own)",
       {RowOrder::BottomUp, HostAlpha::Premultiplied}},
  };
  const std::vector<std::uint8_t> card = KeyedCard();
  // The reference: the host program's CPU conversion and upload.
  orvo::test::Image reference{kWidth, kHeight, ToPluginConvention(card, {})};
  orvo::test::PluginRig rig(kWidth, kHeight);
  ASSERT_TRUE(rig.Ok());
  rig.Set("Length", 0.8f);
  ASSERT_TRUE(rig.Render(reference, 0.0).Succeeded());
  const std::vector<std::uint8_t> referenceOutput = rig.Output().rgba;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    hostkit::FrameAdapter adapter(c.convention);
    ASSERT_TRUE(adapter.Create(&error)) << error;
    // Made at another size: the adapter resizes it to the frame's.
    auto instance = hostkit::Instance::Create(orvo::test::Plugin(), kWidth * 2, kHeight, &error);
    ASSERT_NE(instance, nullptr) << error;
    ASSERT_TRUE(instance->SetParameter("Length", 0.8f, &error)) << error;
    instance->SetTime(0.0);
    const hostkit::GLTexture input = Upload(InConvention(card, c.convention));
    const hostkit::GLTexture output = hostkit::MakeRGBA8Texture(kWidth, kHeight);
    glEnable(GL_BLEND);  // a host's leftover that must not reach the conversions
    const hostkit::FrameReport report = adapter.Process(
        *instance, {input.Get(), kWidth, kHeight}, {output.Get(), kWidth, kHeight});
    glDisable(GL_BLEND);
    ASSERT_TRUE(report.Succeeded()) << report.Describe();

    // Integer maths both ways: the plugin reads exactly the reference input.
    EXPECT_EQ(MaxDifference(ReadTexture(adapter.PluginInputTexture()), reference.rgba), 0);
    // Straight values of nearly transparent pixels magnify a difference of
    // 1: compare as the plugin wrote them.
    EXPECT_LE(MaxDifference(ToPluginConvention(ReadTexture(output.Get()), c.convention),
                            referenceOutput),
              1);
    if (adapter.PassesThrough()) {
      // Nothing converted: the plugin read the host's texture and drew into the host's.
      EXPECT_EQ(adapter.PluginInputTexture(), input.Get());
      EXPECT_EQ(MaxDifference(ReadTexture(output.Get()), referenceOutput), 0);
    }

    // What GStreamer's GL filters expect to find after a frame.
    GLint framebuffer = -1, program = -1, vertexArray = -1, unit = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(vertexArray, 0);
    EXPECT_EQ(unit, GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    instance.reset();
    adapter.Release();
  }
}

TEST_F(FrameAdapterTest, RefusesOutputOfAnotherSize) {
  std::string error;
  hostkit::FrameAdapter adapter({});
  ASSERT_TRUE(adapter.Create(&error)) << error;
  auto instance = hostkit::Instance::Create(orvo::test::Plugin(), kWidth, kHeight, &error);
  ASSERT_NE(instance, nullptr) << error;
  const hostkit::GLTexture input = hostkit::MakeRGBA8Texture(kWidth, kHeight);
  const hostkit::GLTexture output = hostkit::MakeRGBA8Texture(kWidth, kHeight + 1);
  EXPECT_FALSE(adapter.Process(*instance, {input.Get(), kWidth, kHeight},
                               {output.Get(), kWidth, kHeight + 1})
                   .Succeeded());
  instance.reset();
  adapter.Release();
}

}  // namespace
