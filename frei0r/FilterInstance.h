// One frei0r instance: the parameter values the host set (kept on the host's
// side until the next frame) and, on the GL worker, the plugin's FFGL
// instance with the images of its frames.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FrameImages.h"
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

  // How a string parameter's value reaches f0r_set_param_value. frei0r
  // documents f0r_param_string* (a char**), which ffmpeg, MLT and GStreamer's
  // construction pass give; only GStreamer's live property change passes the
  // char* itself.
  enum class TextForm { PointerToText, Text };

  // Which form a call from GStreamer's element carries. Right after
  // f0r_construct it sets every parameter once, in index order, from its
  // property cache (char**), and only then stores the instance where its
  // property setter can reach it; so that pass comes first, whole, and every
  // later call is a property change (char*). Called for every parameter it
  // sets, whatever its type, so that the pass is counted to its end.
  TextForm GstreamerTextForm(int index);

  // Host side, any thread. `value` points at what frei0r passes for the
  // parameter's type: a double, or a string in `form`. A value the parameter
  // does not take leaves it as it was and explains itself on standard error,
  // once until the parameter takes a value again (an editor that sends each
  // keystroke gets one line, not one per partial word).
  void SetValue(int index, const void* value, TextForm form = TextForm::PointerToText);
  void GetValue(int index, void* value);

  // GL worker only.
  bool CreateGL(const hostkit::PluginLibrary& plugin, std::string* error);
  bool RenderGL(double seconds, const std::uint32_t* in, std::uint32_t* out);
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
  std::vector<float> values_;        // FFGL values, as the plugin will get them
  std::vector<bool> changed_;        // not yet sent to the plugin
  std::vector<bool> refusing_;       // a refusal said, no value taken since
  std::vector<std::string> noted_;   // the last value taken with a note
  std::size_t gstreamerPass_ = 0;    // parameters of GStreamer's construction pass seen
  std::vector<std::string> labels_;  // storage of the labels GetValue hands out

  std::string unusable_;

  std::unique_ptr<hostkit::Instance> instance_;
  FrameImages images_;

  void Refuse(int index, const std::string& why);
  void Accept(int index, const std::string& valueText, const std::string& note);
};

}  // namespace orvo::frei0r
