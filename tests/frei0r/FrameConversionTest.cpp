// The module's frame path on a real GL 4.1 context, on its own worker
// thread, around an effect whose frames are its input: every colour and alpha
// pair must reach the plugin and come back exactly as the 8-bit integer maths
// of the hosting library (and so of orvo-host) gives it, with the rows in the
// other order.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EffectPlugin.h"
#include "FrameImages.h"
#include "GLObjects.h"
#include "GLWorker.h"
#include "HostTextures.h"
#include "Instance.h"

namespace {

using orvo::frei0r::FrameImages;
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

// A texture's texels read top row first.
std::vector<std::uint8_t> ReadTopDown(unsigned texture) {
  const hostkit::GLFramebuffer framebuffer = hostkit::MakeFramebufferFor(texture);
  std::vector<std::uint8_t> rgba(kSize * kSize * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer.Get());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  hostkit::FlipRows(rgba, kSize, kSize);
  return rgba;
}

class FrameConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    plugin_ = hostkit::EffectPlugin::Load(FREI0R_COPYING_PLUGIN, &error);
    ASSERT_TRUE(plugin_) << error;
    worker_ = GLWorker::Start(&error);
    ASSERT_TRUE(worker_) << error;
    bool made = false;
    worker_->Run([&] {
      instance_ = hostkit::Instance::Create(plugin_->Library(), kSize, kSize, &error);
      made = instance_ && images_.Create(kSize, kSize, &error);
    });
    ASSERT_TRUE(made) << error;
  }
  void TearDown() override {
    if (worker_) worker_->Run([&] {
        instance_.reset();
        images_.Release();
      });
  }

  // One frame of the host's through the module's frame path.
  std::vector<std::uint8_t> Render(const std::vector<std::uint8_t>& in) {
    std::vector<std::uint8_t> out(in.size());
    bool rendered = false;
    worker_->Run([&] {
      rendered = images_.Render(*instance_, reinterpret_cast<const std::uint32_t*>(in.data()),
                                reinterpret_cast<std::uint32_t*>(out.data()));
    });
    EXPECT_TRUE(rendered);
    return out;
  }

  std::unique_ptr<hostkit::EffectPlugin> plugin_;
  std::unique_ptr<GLWorker> worker_;
  std::unique_ptr<hostkit::Instance> instance_;
  FrameImages images_;
};

TEST_F(FrameConversion, HostFrameBecomesThePremultipliedInputBottomRowFirst) {
  const std::vector<std::uint8_t> straight = EveryPair();
  std::vector<std::uint8_t> want = straight;
  hostkit::Premultiply(want.data(), want.size() / 4);
  Render(straight);
  std::vector<std::uint8_t> got;
  // Read in GL's order and turned top row first: the same picture.
  worker_->Run([&] { got = ReadTopDown(images_.PluginInputTexture()); });
  EXPECT_EQ(FirstDifference(got, want), "");
}

// Every colour at every alpha, premultiplied, meets every premultiplied value
// a plugin can write (colour at most alpha): the copying effect hands each
// back, and the host must get what the CPU's unpremultiply makes of it.
TEST_F(FrameConversion, PluginOutputBecomesTheStraightHostFrameTopRowFirst) {
  const std::vector<std::uint8_t> straight = EveryPair();
  std::vector<std::uint8_t> want = straight;
  hostkit::Premultiply(want.data(), want.size() / 4);
  hostkit::Unpremultiply(want.data(), want.size() / 4);
  EXPECT_EQ(FirstDifference(Render(straight), want), "");
}

TEST_F(FrameConversion, OpaquePixelsGoThereAndBackBitForBit) {
  std::vector<std::uint8_t> opaque = EveryPair();
  for (std::size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  EXPECT_EQ(FirstDifference(Render(opaque), opaque), "");
}

// An error left unread before (the plugin's, say) is not the allocation's.
TEST_F(FrameConversion, ImagesAreMadeDespiteAnErrorLeftBefore) {
  bool made = false;
  GLenum left = GL_NO_ERROR;
  std::string error;
  FrameImages other;
  worker_->Run([&] {
    glEnable(0xFFFF);  // GL_INVALID_ENUM, left unread
    made = other.Create(kSize + 1, kSize, &error);
    left = glGetError();
    other.Release();
  });
  EXPECT_TRUE(made) << error;
  EXPECT_EQ(left, static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
