// One filter's GL side: the plugin instance and the four OBS render targets
// of a frame (the input as OBS draws it, the plugin's input, the plugin's
// output, the result handed back to OBS) with the conversion pass. Lives and
// dies on OBS's graphics thread, inside its graphics scope.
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
  // current target. False when the filter must pass its input through
  // (the reason is logged once per filter).
  bool Render(obs_source_t* target, uint32_t width, uint32_t height,
              const std::vector<float>* newValues, double seconds);

 private:
  bool Prepare(uint32_t width, uint32_t height);
  void Fail(const std::string& reason);
  bool DrawInput(obs_source_t* target, uint32_t width, uint32_t height);
  bool DrawConverted(gs_texrender_t* into, gs_texrender_t* from, ConversionPass::Mode mode,
                     uint32_t width, uint32_t height);
  bool CallPlugin(uint32_t width, uint32_t height);
  void DrawResult(uint32_t width, uint32_t height);

  obs_source_t* filter_;
  bool failed_ = false;
  std::shared_ptr<const LoadedPlugin> plugin_;  // keeps the library loaded while instance_ lives
  std::unique_ptr<hostkit::Instance> instance_;
  gs_texrender_t* input_ = nullptr;      // OBS's drawing of the input: straight, top row first
  gs_texrender_t* pluginIn_ = nullptr;   // premultiplied, bottom row first
  gs_texrender_t* pluginOut_ = nullptr;  // the plugin's frame, OBS's framebuffer
  gs_texrender_t* result_ = nullptr;     // straight, top row first
  ConversionPass conversion_;
};

}  // namespace orvo::obs
