// The module's conversions on a real GL 4.1 context, on its own worker
// thread: every colour and alpha pair must come out exactly as the 8-bit
// integer maths of the hosting library (and so of orvo-host) gives it, with
// the rows in the other order.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FrameConverter.h"
#include "GLWorker.h"
#include "HostTextures.h"

namespace {

using orvo::frei0r::FrameConverter;
using orvo::frei0r::FrameTargets;
using orvo::frei0r::GLWorker;

constexpr int kSize = 256;  // one pixel per colour (x) and alpha (y)

// Top row first: the pixel at column c and row a holds colour values made
// from c (three different ones) and alpha a.
std::vector<std::uint8_t> EveryPair() {
  std::vector<std::uint8_t> rgba(kSize * kSize * 4);
  for (int a = 0; a < kSize; ++a) {
    for (int c = 0; c < kSize; ++c) {
      std::uint8_t* p = &rgba[(a * kSize + c) * 4];
      p[0] = static_cast<std::uint8_t>(c);
      p[1] = static_cast<std::uint8_t>(255 - c);
      p[2] = static_cast<std::uint8_t>((c * 7) & 255);
      p[3] = static_cast<std::uint8_t>(a);
    }
  }
  return rgba;
}

std::string FirstDifference(const std::vector<std::uint8_t>& got,
                            const std::vector<std::uint8_t>& want) {
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] == want[i]) continue;
    const std::size_t pixel = i / 4;
    return "row " + std::to_string(pixel / kSize) + " column " + std::to_string(pixel % kSize) +
           " channel " + std::to_string(i % 4) + ": " + std::to_string(got[i]) + " instead of " +
           std::to_string(want[i]);
  }
  return {};
}

class FrameConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    worker_ = GLWorker::Start(&error);
    ASSERT_TRUE(worker_) << error;
    bool made = false;
    worker_->Run([&] { made = converter_.Create(&error) && targets_.Create(kSize, kSize); });
    ASSERT_TRUE(made) << error;
  }
  void TearDown() override {
    if (worker_) worker_->Run([&] {
        targets_.Release();
        converter_.Release();
      });
  }

  std::unique_ptr<GLWorker> worker_;
  FrameConverter converter_;
  FrameTargets targets_;
};

TEST_F(FrameConversion, HostFrameBecomesThePremultipliedInputBottomRowFirst) {
  const std::vector<std::uint8_t> straight = EveryPair();
  std::vector<std::uint8_t> want = straight;
  hostkit::Premultiply(want.data(), want.size() / 4);
  std::vector<std::uint8_t> got;
  worker_->Run([&] {
    converter_.ToPlugin(targets_, reinterpret_cast<const std::uint32_t*>(straight.data()));
    // Read in GL's order and turned top row first: the same picture.
    got = targets_.PluginInput().ReadRGBA8(hostkit::RowOrder::TopDown);
  });
  EXPECT_EQ(FirstDifference(got, want), "");
}

TEST_F(FrameConversion, PluginOutputBecomesTheStraightHostFrameTopRowFirst) {
  // Premultiplied values, valid (colour at most alpha) and not.
  const std::vector<std::uint8_t> premultiplied = EveryPair();
  std::vector<std::uint8_t> want = premultiplied;
  hostkit::Unpremultiply(want.data(), want.size() / 4);
  std::vector<std::uint8_t> bottomUp = premultiplied;
  hostkit::FlipRows(bottomUp, kSize, kSize);
  std::vector<std::uint8_t> got(premultiplied.size());
  worker_->Run([&] {
    glBindTexture(GL_TEXTURE_2D, targets_.PluginOutput().Texture());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE,
                    bottomUp.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    converter_.ToHost(targets_, reinterpret_cast<std::uint32_t*>(got.data()));
  });
  EXPECT_EQ(FirstDifference(got, want), "");
}

TEST_F(FrameConversion, OpaquePixelsGoThereAndBackBitForBit) {
  std::vector<std::uint8_t> opaque = EveryPair();
  for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  std::vector<std::uint8_t> back(opaque.size());
  worker_->Run([&] {
    converter_.ToPlugin(targets_, reinterpret_cast<const std::uint32_t*>(opaque.data()));
    // The plugin's output as its input: the way back alone.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targets_.PluginInput().Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, targets_.PluginOutput().Framebuffer());
    glBlitFramebuffer(0, 0, kSize, kSize, 0, 0, kSize, kSize, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    converter_.ToHost(targets_, reinterpret_cast<std::uint32_t*>(back.data()));
  });
  EXPECT_EQ(FirstDifference(back, opaque), "");
}

// An error left unread before (the plugin's, say) is not the allocation's.
TEST_F(FrameConversion, TargetsAreMadeDespiteAnErrorLeftBefore) {
  bool made = false;
  GLenum left = GL_NO_ERROR;
  worker_->Run([&] {
    glEnable(0xFFFF);  // GL_INVALID_ENUM, left unread
    made = targets_.Create(kSize + 1, kSize);
    left = glGetError();
  });
  EXPECT_TRUE(made);
  EXPECT_EQ(left, static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
