// What every orvo-host command shares: the plugin library with its catalogue,
// the GL context, and instances made with the user's parameter values.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Hostkit.h"
#include "media/Image.h"

namespace orvohost {

struct ParamAssignment {
  std::string name;
  std::string value;
};

// "NAME=VALUE"; throws HostError when there is no '='.
ParamAssignment ParseAssignment(const std::string& text);
// "WxH" with both at least 1; throws HostError otherwise.
void ParseSize(const std::string& text, int* width, int* height);

// Orvo_Streak.so next to this executable when present, else the one built
// with it.
std::string DefaultPluginPath();

class PluginHost {
 public:
  // Loads and initialises the plugin and reads its catalogue; throws HostError.
  explicit PluginHost(const std::string& pluginPath);
  ~PluginHost();

  const hostkit::PluginLibrary& Plugin() const { return plugin_->Library(); }
  const hostkit::Catalogue& Catalogue() const { return plugin_->Catalogue(); }

  // Checks names and values against the catalogue before any rendering.
  void Validate(const std::vector<ParamAssignment>& assignments) const;

  // Creates the GL context on first use; throws when no GL 4.1 core exists.
  void EnsureGL();
  // Renders in the GL context current on this thread (a window's) instead of
  // making a headless one.
  void AdoptCurrentContext();
  // Throws when a viewport side is above the GL's texture or viewport limit.
  void CheckViewport(int width, int height);
  // An instance at width x height with the assignments applied in order.
  std::unique_ptr<hostkit::Instance> NewInstance(int width, int height,
                                                 const std::vector<ParamAssignment>& assignments);

 private:
  std::unique_ptr<hostkit::GLContext> context_;
  bool adopted_ = false;
  std::unique_ptr<hostkit::EffectPlugin> plugin_;
};

// Drives one instance frame by frame: upload, time, frame call, readback.
// Sets a variable in the process environment, for the plugin to read when it is loaded.
void SetEnvironment(const char* name, const char* value);

class FrameRunner {
 public:
  FrameRunner(PluginHost& host, int width, int height,
              const std::vector<ParamAssignment>& assignments);
  hostkit::Instance& Instance() { return *instance_; }
  // How inputs of another aspect meet the viewport (default: fitted, transparent bars).
  void SetFit(FitMode fit) { fit_ = fit; }
  // Renders `input` (any size; resampled to the viewport) at host time
  // `seconds`; returns the premultiplied output, top row first.
  Image Render(const Image& input, double seconds);
  // `input` as the plugin receives it: premultiplied, fitted to the viewport.
  // Touches no GL, so another thread may run it.
  Image ToViewport(Image input) const;
  // Renders a frame that is already at the viewport (ToViewport) without
  // reading the output back.
  void RenderViewport(const Image& viewport, double seconds);
  // The output of the last frame, premultiplied, top row first.
  Image ReadOutput() const;
  // Uploads and sets the time without rendering (for benchmarks).
  void Prepare(const Image& input, double seconds);
  hostkit::FrameReport RenderPrepared(const hostkit::FrameOptions& options);

 private:
  std::unique_ptr<hostkit::Instance> instance_;
  // The plugin's own convention (premultiplied, bottom row first): the
  // images are premultiplied on the decoding thread, ahead of the resampling
  // that needs them so, and their rows turned in the upload and the
  // read-back; the adapter converts nothing.
  hostkit::FrameAdapter adapter_{{hostkit::RowOrder::BottomUp, hostkit::HostAlpha::Premultiplied}};
  hostkit::InputTexture input_;
  hostkit::HostFramebuffer output_;
  int width_, height_;
  long frameNumber_ = 0;
  FitMode fit_ = FitMode::Fit;

  void Upload(const Image& viewport, double seconds);
};

}  // namespace orvohost
