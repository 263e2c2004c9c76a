// One instance's frames on the GL worker: the host's RGBA buffer (straight
// alpha, top row first) uploaded into a texture, taken through hostkit's
// frame adapter and the plugin, and the adapter's output read back into the
// host's buffer.
#pragma once

#include <cstdint>
#include <string>

#include "FrameAdapter.h"
#include "GLObjects.h"
#include "Instance.h"

namespace orvo::frei0r {

class FrameImages {
 public:
  FrameImages() = default;
  FrameImages(const FrameImages&) = delete;
  FrameImages& operator=(const FrameImages&) = delete;

  // Compiles the conversions and makes every image of the size; false with
  // the reason in *error.
  bool Create(int width, int height, std::string* error);
  void Release();

  // One frame of the host's: `in` to the plugin, its output into `out`
  // (both width * height pixels, possibly one buffer). False, with `out`
  // untouched, when the plugin refuses the frame.
  bool Render(hostkit::Instance& instance, const std::uint32_t* in, std::uint32_t* out);

  // The texture the plugin read at the last frame (premultiplied, bottom row first).
  unsigned PluginInputTexture() const { return adapter_.PluginInputTexture(); }

 private:
  int width_ = 0;
  int height_ = 0;
  hostkit::FrameAdapter adapter_{{hostkit::RowOrder::TopDown, hostkit::HostAlpha::Straight}};
  hostkit::GLTexture upload_;    // the host's frame as it arrives
  hostkit::GLTexture download_;  // the host's frame as it leaves
  hostkit::GLFramebuffer downloadFramebuffer_;
};

}  // namespace orvo::frei0r
