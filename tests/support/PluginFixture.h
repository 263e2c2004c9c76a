// Loads the built plugin once per test process and drives instances of it
// through the hosting library, on the shared GL test context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Hostkit.h"
#include "support/GLTestContext.h"

namespace orvo::test {

// The plugin library, loaded on first use and kept for the process.
const hostkit::PluginLibrary& Plugin();

// A premultiplied RGBA8 image, bottom row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const std::uint8_t* At(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  }
  static Image Filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                      std::uint8_t a);
  void FillRect(int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                std::uint8_t a);
};

// What a host framebuffer holds, read back bottom row first.
Image ReadFramebuffer(const hostkit::HostFramebuffer& framebuffer);

// An asymmetric test card: a colour ramp with a bright block in the lower left
// quadrant, so flips and crops show.
Image TestCard(int width, int height);

// One instance with its input texture and host framebuffer.
class PluginRig {
 public:
  // The host framebuffer is RGBA8 unless a float format is given.
  PluginRig(int width, int height, unsigned framebufferFormat = 0x8058 /* GL_RGBA8 */);
  bool Ok() const { return instance_ != nullptr; }
  hostkit::Instance& Instance() { return *instance_; }
  // Sets a parameter by name; fails the test when the name is unknown.
  void Set(const std::string& name, float value);
  // Sets the host time (seconds), uploads the image and renders one frame.
  hostkit::FrameReport Render(const Image& input, double hostTime,
                              const hostkit::TexturePadding& padding = {});
  Image Output() const;
  // The host framebuffer as floats, bottom row first (unclamped when float).
  std::vector<float> OutputFloat() const { return output_.ReadRGBAFloat(); }
  hostkit::HostFramebuffer& Framebuffer() { return output_; }
  hostkit::InputTexture& Input() { return input_; }

 private:
  std::unique_ptr<hostkit::Instance> instance_;
  hostkit::InputTexture input_;
  hostkit::HostFramebuffer output_;
};

// Largest per-channel difference between two images of one size.
int MaxDifference(const Image& a, const Image& b);

}  // namespace orvo::test
