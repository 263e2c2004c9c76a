// OBS Studio started headless in the test process (X11 display, EGL,
// libobs-opengl), with the orvo-ridevu module loaded from the build and two
// source types of the tests' own: a figure source and a capture filter that
// reads the finished filter chain back on OBS's graphics thread.
#pragma once

#include <obs.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FullGLState.h"

namespace orvo::test {

inline constexpr int kObsFps = 15;
// Names the OBS module to load instead of the one built beside the tests.
inline constexpr const char* kModuleVariable = "ORVO_TEST_OBS_MODULE";  // the plugin's largest frame step: lagged frames step the same

// One drawing of the chain the capture filter read back: RGBA as OBS holds it
// (premultiplied), top row first.
struct CapturedFrame {
  long figureIndex = 0;  // for a figure source; 0 for any other source
  std::uint64_t frameTime = 0;  // OBS's video frame the drawing belongs to
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  FullGLState stateAfterChain;  // GL state right after the chain below drew
  long glReads = 0;  // GL state reads while the chain below drew (GLReadCounter.h)
};

class ObsRuntime {
 public:
  // Starts OBS once per process; the reason in *error when it cannot.
  static bool Start(std::string* error);
  static void Shutdown();
  // Lines OBS logged that contain `text`.
  static std::vector<std::string> LogLines(const std::string& text);
  // Loads one of the modules OBS ships (its file name without ".so", e.g.
  // "image-source") from OBS's plugin folder; false with the reason when it
  // is not installed or does not load.
  static bool LoadObsModule(const std::string& name, std::string* error);
  // Paints a figure over the whole X screen, for a screen capture to see.
  static bool PaintScreen(std::string* error);
};

// A source (the tests' figure, or any source given) with an optional Orvo
// Ridevu filter and a capture filter behind it, shown on one output channel
// while alive.
struct FrameStore;

class FigureRig {
 public:
  // `drawnTwice`: instead of an output channel and a capture filter, a
  // projector draws the source twice in every OBS frame into targets of its
  // own and reads each drawing back: what a windowed projector beside the
  // preview, the filter's properties dialog or a multiview do.
  FigureRig(int channel, int variant, obs_data_t* filterSettings, bool withFilter = true,
            bool drawnTwice = false);
  // Takes over the reference to `source`.
  FigureRig(int channel, obs_source_t* source, obs_data_t* filterSettings, bool withFilter);
  ~FigureRig();
  FigureRig(const FigureRig&) = delete;
  FigureRig& operator=(const FigureRig&) = delete;

  obs_source_t* Figure() const { return figure_; }
  obs_source_t* Filter() const { return filter_; }
  // Adds a fresh Orvo Ridevu filter in front of the capture / removes it.
  void AddFilter(obs_data_t* settings);
  void RemoveFilter();
  // The first `count` frames captured since the rig was made or since
  // Discard(), waiting for them; empty after `timeoutSeconds`.
  std::vector<CapturedFrame> Collect(int count, double timeoutSeconds = 60.0);
  void Discard();

 private:
  void Attach(obs_data_t* filterSettings, bool withFilter, bool drawnTwice = false);
  static void DrawAsProjector(void* rig, uint32_t width, uint32_t height);

  int channel_;
  obs_source_t* figure_ = nullptr;
  obs_source_t* filter_ = nullptr;
  obs_source_t* capture_ = nullptr;
  FrameStore* store_ = nullptr;  // the capture's, or the projector's
  std::unique_ptr<FrameStore> projectorStore_;
  gs_texrender_t* projectors_[2] = {nullptr, nullptr};  // graphics thread
  gs_stagesurf_t* projectorStage_ = nullptr;            // graphics thread
};

// Settings from NAME=VALUE pairs: numbers as doubles, anything else a string.
obs_data_t* FilterSettings(const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace orvo::test
