// One filter's GL side: the plugin instance and two OBS render targets that
// take turns (the input as OBS draws it, then the plugin's output; the
// plugin's input, then the result handed back to OBS) with the conversion
// pass. Lives and dies on OBS's graphics thread, inside its graphics scope.
#pragma once

#include <obs-module.h>

#include <memory>
#include <string>
#include <vector>

#include "ConversionPass.h"
#include "Instance.h"
#include "PluginSource.h"

namespace orvo::obs {

class FilterFrame {
 public:
  explicit FilterFrame(obs_source_t* filter) : filter_(filter) {}
  ~FilterFrame();  // with OBS's context current: frees every GL object
  FilterFrame(const FilterFrame&) = delete;
  FilterFrame& operator=(const FilterFrame&) = delete;

  // Renders `target` through the plugin and draws the result into OBS's
  // current target. False when the filter must pass its input through this
  // frame. What cannot change while OBS runs (its GL version, the plugin
  // library) stops the filter for good; a refused size or frame is tried
  // again on the next frame. Each reason is logged once, not every frame.
  bool Render(obs_source_t* target, uint32_t width, uint32_t height,
              const std::vector<float>* newValues, double seconds);

 private:
  bool Prepare(uint32_t width, uint32_t height);
  void Stop(const std::string& reason);
  bool Refuse(const std::string& reason);
  bool DrawInput(obs_source_t* target, uint32_t width, uint32_t height);
  bool DrawConverted(gs_texrender_t* into, gs_texrender_t* from, ConversionPass::Mode mode,
                     uint32_t width, uint32_t height);
  bool CallPlugin(uint32_t width, uint32_t height);
  void DrawResult(uint32_t width, uint32_t height);

  obs_source_t* filter_;
  bool stopped_ = false;
  std::string refusal_;  // the reason logged for the frames passed through now
  std::vector<float> values_;  // the latest values, kept until an instance takes them
  bool valuesPending_ = false;
  std::shared_ptr<const LoadedPlugin> plugin_;  // keeps the library loaded while instance_ lives
  std::unique_ptr<hostkit::Instance> instance_;
  // OBS's drawing of the input (sRGB format, top row first), then the
  // plugin's framebuffer.
  gs_texrender_t* input_ = nullptr;
  // The plugin's input (plain RGBA8, premultiplied, bottom row first), then
  // the result handed to OBS (straight, top row first).
  gs_texrender_t* pluginIn_ = nullptr;
  ConversionPass conversion_;
};

}  // namespace orvo::obs
