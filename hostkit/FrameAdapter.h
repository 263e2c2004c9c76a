// A host's frame through a plugin, on the GPU: the host's texture is copied
// into the plugin's convention (bottom row first, premultiplied alpha), the
// plugin draws one frame, and its output is copied back into the host's
// texture in the host's convention. Each conversion is one draw; a host that
// keeps the plugin's convention gets none: the plugin reads the host's input
// and draws straight into the host's output. One adapter per instance and GL
// context: it owns the frame images of its size.
#pragma once

#include <string>

#include "GLObjects.h"
#include "HostTextures.h"
#include "Instance.h"

namespace hostkit {

enum class HostAlpha { Straight, Premultiplied };

// How a host keeps its frames: GStreamer's GL memory and frei0r's frames
// hold the top row at GL row 0 with straight alpha; the OBS filter hands over
// OBS's premultiplied picture already flipped by OBS's own drawing.
struct HostConvention {
  RowOrder rows = RowOrder::TopDown;
  HostAlpha alpha = HostAlpha::Straight;
};

// A host's complete GL_TEXTURE_2D of the frame's size.
struct HostImage {
  unsigned texture = 0;
  int width = 0;
  int height = 0;
};

class FrameAdapter {
 public:
  explicit FrameAdapter(HostConvention convention) : convention_(convention) {}
  FrameAdapter(const FrameAdapter&) = delete;
  FrameAdapter& operator=(const FrameAdapter&) = delete;

  const HostConvention& Convention() const { return convention_; }

  // Compiles both conversions in the current context; false with the
  // compiler's words in *error.
  bool Create(std::string* error);
  // Frees every GL object; the creating context (or one sharing with it) must be current.
  void Release();
  bool Ready() const { return created_; }
  // True when the host keeps the plugin's convention: no conversion either way.
  bool PassesThrough() const {
    return convention_.rows == RowOrder::BottomUp && convention_.alpha == HostAlpha::Premultiplied;
  }

  // One frame: `input` to the plugin, `instance` resized to the input's size
  // when it differs, its output written into `output` (RGBA8, the same size).
  // Leaves framebuffer 0, no program, no vertex array, blending off and
  // texture unit 0 active with no texture bound. A failed result when the
  // frame images cannot be made or the instance refuses the size.
  FrameReport Process(Instance& instance, const HostImage& input, const HostImage& output,
                      const FrameOptions& options = {});

  // Makes the frame images of this size ahead of the first frame (Process
  // makes them when the size changes); false when GL cannot.
  bool FitImages(int width, int height);

  // The texture the plugin read at the last frame: the converted copy, or
  // the host's own input when no conversion was needed.
  unsigned PluginInputTexture() const { return pluginInputTexture_; }

 private:
  HostConvention convention_;
  bool created_ = false;
  // The conversions and their images, all empty when the adapter passes through.
  GLProgram toPlugin_;
  GLProgram toHost_;
  GLVertexArray vertexArray_;
  HostFramebuffer pluginInput_;
  HostFramebuffer pluginOutput_;
  GLFramebuffer hostOutput_;  // re-pointed at the host's output texture every frame
  int width_ = 0;
  int height_ = 0;
  unsigned pluginInputTexture_ = 0;

  // Into the host's texture, attached to hostOutput_: `draw` with it bound
  // when GL calls it complete, else false.
  template <typename DrawInto>
  bool IntoHostOutput(unsigned texture, DrawInto draw);

  void Draw(const GLProgram& program, unsigned source, unsigned framebuffer, int width,
            int height) const;
};

}  // namespace hostkit
