// One frei0r instance: the parameter values the host set (kept on the host's
// side until the next frame) and, on the GL worker, the plugin's FFGL
// instance with the images of its frames.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FrameConverter.h"
#include "Instance.h"
#include "ParamMapping.h"

namespace orvo::frei0r {

class FilterInstance {
 public:
  FilterInstance(const std::vector<Frei0rParam>& params, int width, int height,
                 double secondsPerTimeUnit);
  ~FilterInstance();

  // An instance that cannot render: it keeps the values the host sets and
  // passes every frame through unchanged, saying why at its first frame.
  void SetUnusable(std::string why) { unusable_ = std::move(why); }
  const std::string& Unusable() const { return unusable_; }

  int Width() const { return width_; }
  int Height() const { return height_; }
  // A host whose time unit is not known from its name (a statically linked
  // program): the step between its first two frames decides, as more than
  // two units per frame can only be FFmpeg's milliseconds.
  void GuessUnitFromSteps() { guessUnit_ = true; }
  // The host's frame time in seconds. Called once per frame, in order.
  double SecondsAt(double time);

  // Host side, any thread. `value` points at what frei0r passes for the
  // parameter's type: a double, or a C string (the text itself or a pointer
  // to it: hosts pass either). A value the
  // parameter does not take leaves it as it was and explains itself on
  // standard error, once per rejected value.
  void SetValue(int index, const void* value);
  void GetValue(int index, void* value);

  // GL worker only.
  bool CreateGL(const hostkit::PluginLibrary& plugin, std::string* error);
  bool RenderGL(const FrameConverter& converter, double seconds, const std::uint32_t* in,
                std::uint32_t* out);
  void ReleaseGL();

 private:
  const std::vector<Frei0rParam>& params_;
  const int width_;
  const int height_;
  double secondsPerTimeUnit_;
  bool guessUnit_ = false;
  int framesTimed_ = 0;
  double firstTime_ = 0.0;

  std::mutex valuesMutex_;
  std::vector<float> values_;          // FFGL values, as the plugin will get them
  std::vector<bool> changed_;          // not yet sent to the plugin
  std::vector<std::string> rejected_;  // the last refused value per parameter
  std::vector<std::string> labels_;    // storage of the labels GetValue hands out

  std::string unusable_;

  std::unique_ptr<hostkit::Instance> instance_;
  FrameTargets targets_;

  void Reject(int index, const std::string& valueText, const std::string& why);
  void Say(int index, const std::string& valueText, const std::string& line);
};

}  // namespace orvo::frei0r
