// The plugin inside one element on the GL thread of the pipeline's context:
// started when GStreamer starts the element on a context (checking that the
// context offers OpenGL 4.1 core), one instance at the frame's size, frames
// through hostkit's frame adapter, everything released when the context goes.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "EffectPlugin.h"
#include "ElementProperties.h"
#include "FrameAdapter.h"
#include "Instance.h"

namespace orvo::gst {

// Why a context cannot host the plugin; empty when it can. Reads what
// GStreamer found out about it: `api` is GstGLAPI, the version its numbers.
std::string ContextRefusal(unsigned api, int major, int minor);

class EffectRenderer {
 public:
  explicit EffectRenderer(ParameterValues& values) : values_(values) {}
  ~EffectRenderer();  // Stop() must have run on the GL thread
  EffectRenderer(const EffectRenderer&) = delete;
  EffectRenderer& operator=(const EffectRenderer&) = delete;

  // GL thread, context current. False with the reason in *error.
  bool Start(std::string* error);
  void Stop();

  // One frame of `width` x `height` from `input` into `output` (GStreamer's
  // GL memory: RGBA8 GL_TEXTURE_2D, top row first, straight alpha) at the
  // host time `seconds`. False with the reason in *error.
  bool Render(unsigned input, unsigned output, int width, int height, double seconds,
              std::string* error);

  // Any thread: the next frame starts a fresh instance (after a flush, so
  // that a seek renders as a run from there would).
  void Restart() { restart_ = true; }

 private:
  ParameterValues& values_;
  std::shared_ptr<const hostkit::EffectPlugin> plugin_;
  hostkit::FrameAdapter adapter_{{hostkit::RowOrder::TopDown, hostkit::HostAlpha::Straight}};
  std::unique_ptr<hostkit::Instance> instance_;
  std::atomic<bool> restart_{false};
};

}  // namespace orvo::gst
