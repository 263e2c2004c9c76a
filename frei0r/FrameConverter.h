// The two conversions around every plugin frame, on the GPU: the host's
// straight, top-row-first RGBA to the premultiplied, bottom-row-first texture
// the plugin reads, and the plugin's output back. One converter per GL
// context (its programs and vertex array); one FrameTargets per instance.
#pragma once

#include <cstdint>
#include <string>

#include "FFGLInterface.h"
#include "HostTextures.h"

namespace orvo::frei0r {

// The GL images of one instance's frames, all RGBA8 at the frame size.
class FrameTargets {
 public:
  FrameTargets() = default;
  ~FrameTargets() { Release(); }
  FrameTargets(const FrameTargets&) = delete;
  FrameTargets& operator=(const FrameTargets&) = delete;

  bool Create(int width, int height);
  void Release();

  int Width() const { return width_; }
  int Height() const { return height_; }
  unsigned Upload() const { return upload_; }
  const hostkit::HostFramebuffer& PluginInput() const { return pluginInput_; }
  const hostkit::HostFramebuffer& PluginOutput() const { return pluginOutput_; }
  const hostkit::HostFramebuffer& HostOutput() const { return hostOutput_; }
  // Input 0 of the plugin's frame record.
  FFGLTextureStruct InputRecord() const;

 private:
  int width_ = 0;
  int height_ = 0;
  unsigned upload_ = 0;  // the host's frame as it arrives
  hostkit::HostFramebuffer pluginInput_;
  hostkit::HostFramebuffer pluginOutput_;
  hostkit::HostFramebuffer hostOutput_;
};

class FrameConverter {
 public:
  FrameConverter() = default;
  ~FrameConverter() { Release(); }
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  // Compiles both programs; false with the compiler's words in *error.
  bool Create(std::string* error);
  void Release();

  // Uploads the host's frame and writes the plugin's input from it.
  void ToPlugin(const FrameTargets& targets, const std::uint32_t* hostFrame) const;
  // Writes the host's frame from the plugin's output and reads it back.
  void ToHost(const FrameTargets& targets, std::uint32_t* hostFrame) const;

 private:
  unsigned premultiply_ = 0;
  unsigned unpremultiply_ = 0;
  unsigned vertexArray_ = 0;

  void Draw(unsigned program, unsigned sourceTexture, const hostkit::HostFramebuffer& target) const;
};

}  // namespace orvo::frei0r
