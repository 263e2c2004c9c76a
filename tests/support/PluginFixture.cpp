/*
 * Provides the plugin library, test images and a rig that renders through the hosting library. A
 * PluginRig creates its instance from the shared library; Render sets the time, uploads the image
 * and processes a frame, and Output reads the result back. Images are stored bottom row first
 * throughout, so uploads and read-backs compare without flipping.
 */
#include "support/PluginFixture.h"

#include <algorithm>
#include <cstdlib>

namespace orvo::test {

const hostkit::PluginLibrary& Plugin() {
  // The initialiser runs once per process. It aborts on failure because the function returns a
  // reference and has nothing to refer to without a library.
  static std::unique_ptr<hostkit::PluginLibrary> plugin = [] {
    std::string error;
    auto p = hostkit::PluginLibrary::Load(ORVO_PLUGIN_PATH, &error);
    if (!p) {
      ADD_FAILURE() << "cannot load the plugin: " << error;
      std::abort();
    }
    return p;
  }();
  return *plugin;
}

Image Image::Filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                    std::uint8_t a) {
  Image image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    image.rgba[i] = r;
    image.rgba[i + 1] = g;
    image.rgba[i + 2] = b;
    image.rgba[i + 3] = a;
  }
  return image;
}

void Image::FillRect(int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                     std::uint8_t a) {
  // The far edges are exclusive and the rectangle is clipped to the image: x0 = -2 and x1 = 3
  // paint columns 0 to 2. An empty or inverted rectangle paints nothing.
  for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
      std::uint8_t* p = At(x, y);
      p[0] = r;
      p[1] = g;
      p[2] = b;
      p[3] = a;
    }
}

Image TestCard(int width, int height) {
  Image image = Image::Filled(width, height, 0, 0, 0, 255);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = image.At(x, y);
      // Multiplying before dividing keeps the integer ramp smooth: at width 64 red goes from 40 at
      // x = 0 to 40 + 6300 / 63 = 140 at x = 63. The max avoids dividing by zero when the image is
      // one pixel wide.
      p[0] = static_cast<std::uint8_t>(40 + 100 * x / std::max(1, width - 1));
      p[1] = static_cast<std::uint8_t>(30 + 80 * y / std::max(1, height - 1));
      p[2] = 60;
    }
  // On a 64 by 48 card this covers columns 8 to 20 and rows 6 to 15.
  image.FillRect(width / 8, height / 8, width / 3, height / 3, 250, 250, 250, 255);
  return image;
}

PluginRig::PluginRig(int width, int height, unsigned framebufferFormat) {
  if (!EnsureGLContext()) return;
  std::string error;
  instance_ = hostkit::Instance::Create(Plugin(), width, height, &error);
  if (!instance_) {
    ADD_FAILURE() << "instantiation failed: " << error;
    return;
  }
  if (!output_.Create(width, height, framebufferFormat)) ADD_FAILURE() << "no host framebuffer";
}

void PluginRig::Set(const std::string& name, float value) {
  std::string error;
  if (!instance_->SetParameter(name, value, &error)) ADD_FAILURE() << error;
}

hostkit::FrameReport PluginRig::Render(const Image& input, double hostTime,
                                       const hostkit::TexturePadding& padding) {
  // ProcessFrame takes no time argument, so the time has to be set beforehand.
  instance_->SetTime(hostTime);
  input_.Upload(input.rgba.data(), input.width, input.height, hostkit::RowOrder::BottomUp, padding);
  return instance_->ProcessFrame(input_, output_);
}

Image ReadFramebuffer(const hostkit::HostFramebuffer& framebuffer) {
  Image image;
  image.width = framebuffer.Width();
  image.height = framebuffer.Height();
  image.rgba = framebuffer.ReadRGBA8(hostkit::RowOrder::BottomUp);
  return image;
}

Image PluginRig::Output() const { return ReadFramebuffer(output_); }

int MaxDifference(const Image& a, const Image& b) {
  // One more than two bytes can differ by, so a size mismatch exceeds any tolerance up to 255.
  if (a.rgba.size() != b.rgba.size()) return 256;
  int worst = 0;
  for (std::size_t i = 0; i < a.rgba.size(); ++i)
    worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
  return worst;
}

}  // namespace orvo::test
