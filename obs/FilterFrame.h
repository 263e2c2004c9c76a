// One filter's GL side: the plugin instance, the plugin's input (OBS's
// picture of the filter's input, flipped to FFGL's row order) and the
// plugin's output, kept until the next OBS frame so that every drawing of the
// filter in one frame shows the same picture. Lives and dies on OBS's
// graphics thread, inside its graphics scope.
#pragma once

#include <obs-module.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FrameAdapter.h"
#include "Instance.h"
#include "PluginSource.h"

namespace orvo::obs {

// A refused instantiation is a whole GL set-up on OBS's graphics thread: the
// next try waits this many OBS frames, twice as many after each further
// refusal, up to the longest pause (about 4 s at 60 fps).
inline constexpr std::uint64_t kFirstRetryPause = 2;
inline constexpr std::uint64_t kLongestRetryPause = 256;

class FilterFrame {
 public:
  explicit FilterFrame(obs_source_t* filter) : filter_(filter) {}
  ~FilterFrame();  // with OBS's context current: frees every GL object
  FilterFrame(const FilterFrame&) = delete;
  FilterFrame& operator=(const FilterFrame&) = delete;

  // Renders the filter's input through the plugin into the output texture,
  // for OBS frame `frame` (OBS's count of video ticks). False when the filter
  // must pass its input through this frame. What cannot change while OBS runs
  // (its GL version, the plugin library) stops the filter for good; a refused
  // size or frame is tried again on the next frame, a refused instantiation
  // after a pause that doubles with every refusal. Each reason is logged once.
  bool Render(std::uint64_t frame, uint32_t width, uint32_t height,
              const std::vector<float>* newValues, double seconds);
  // Draws the last rendered output into OBS's current target as OBS draws a
  // filter's texture (obs_source_process_filter_end): premultiplied, with the
  // blend the caller set.
  void DrawOutput(uint32_t width, uint32_t height);

 private:
  bool Prepare(std::uint64_t frame, uint32_t width, uint32_t height);
  void Stop(const std::string& reason);
  bool Refuse(const std::string& reason);
  bool TakeInput(uint32_t width, uint32_t height);
  bool CallPlugin(uint32_t width, uint32_t height);

  obs_source_t* filter_;
  bool stopped_ = false;
  std::string refusal_;  // the reason logged for the frames passed through now
  std::uint64_t retryFrame_ = 0;  // no instantiation before this frame
  std::uint64_t retryPause_ = kFirstRetryPause;  // frames to wait after the next refusal
  std::vector<float> values_;  // the latest values, kept until an instance takes them
  bool valuesPending_ = false;
  std::shared_ptr<const LoadedPlugin> plugin_;  // keeps the library loaded while instance_ lives
  std::unique_ptr<hostkit::Instance> instance_;
  // The plugin's input and output are kept in its own convention (OBS's
  // premultiplied picture, flipped on the way in and out by OBS's drawing),
  // so the adapter converts nothing.
  hostkit::FrameAdapter adapter_{{hostkit::RowOrder::BottomUp, hostkit::HostAlpha::Premultiplied}};
  // The plugin's input: plain RGBA8, premultiplied as OBS holds it, bottom
  // row first.
  gs_texrender_t* pluginIn_ = nullptr;
  // The plugin's output (OBS's sRGB format, stored values, bottom row first).
  gs_texrender_t* output_ = nullptr;
};

}  // namespace orvo::obs
