/*
 * Moves parameter values from host calls to an FFGL instance and runs frames through it. SetValue
 * decodes a host value to an FFGL float and marks it changed under valuesMutex_; RenderGL sends
 * the marked values under the same lock, then converts, processes and converts back. CreateGL must
 * have succeeded before RenderGL, which uses instance_ untested.
 */
#include "FilterInstance.h"

#include <cstdio>
#include <optional>
#include <sstream>

#include "SafeRead.h"

namespace orvo::frei0r {
namespace {

// Text a person could have typed: no control bytes (UTF-8 passes).
bool Printable(const std::string& text) {
  // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and fail the
  // 0x20 test.
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

FilterInstance::FilterInstance(const std::vector<Frei0rParam>& params, int width, int height,
                               double secondsPerTimeUnit)
    : params_(params),
      width_(width),
      height_(height),
      secondsPerTimeUnit_(secondsPerTimeUnit),
      values_(params.size()),
      changed_(params.size(), false),
      rejected_(params.size()),
      labels_(params.size()) {
  // No entry is marked changed, so the first frame sends only values the host moved off their
  // default.
  for (std::size_t i = 0; i < params.size(); ++i) values_[i] = params[i].ffgl.defaultValue;
}

FilterInstance::~FilterInstance() = default;

void FilterInstance::Reject(int index, const std::string& valueText, const std::string& why) {
  Say(index, valueText, why + "; " + params_[index].ffgl.name + " stays as it was");
}

void FilterInstance::Say(int index, const std::string& valueText, const std::string& line) {
  // Hosts such as MLT set every parameter before every frame: one line per
  // value, not one per frame.
  if (rejected_[index] == valueText) return;
  // Only the last text is kept: bad values A, A, B, A print three lines.
  rejected_[index] = valueText;
  std::fprintf(stderr, "orvo_ridevu: %s\n", line.c_str());
}

void FilterInstance::SetValue(int index, const void* value) {
  if (index < 0 || static_cast<std::size_t>(index) >= params_.size() ||
      static_cast<std::size_t>(index) >= values_.size() || !value)
    return;
  const Frei0rParam& param = params_[index];
  std::lock_guard<std::mutex> lock(valuesMutex_);
  float ffgl = 0.0f;
  std::string error;
  if (param.kind == ParamKind::Option) {
    // GStreamer passes the text itself on a property change and, depending
    // on its version, at construction too; MLT and FFmpeg pass a pointer to
    // it. The text as given is tried first, then what it points at: a pointer's
    // bytes never spell an option, and no unreadable memory is touched.
    const std::optional<std::string> direct = ReadTextSafely(value);
    // No error text is requested yet: failing here is normal when the host passed a pointer.
    if (!(direct && FfglFromText(param, *direct, &ffgl, nullptr))) {
      std::optional<std::string> pointed;
      if (const auto pointer = ReadPointerSafely(value); pointer && *pointer)
        pointed = ReadTextSafely(*pointer);
      const std::string given = pointed && Printable(*pointed) ? *pointed
                                : direct && Printable(*direct) ? *direct
                                                               : std::string();
      if (!pointed || !FfglFromText(param, *pointed, &ffgl, &error)) {
        // With nothing readable behind the pointer, the || above skipped the conversion and error
        // is still empty; this call only fetches the message.
        if (error.empty()) FfglFromText(param, given, &ffgl, &error);
        Reject(index, given, error);
        return;
      }
    }
    // Forgetting the refused text lets the same bad value be reported again after a good one.
    rejected_[index].clear();
  } else {
    const double number = *static_cast<const double*>(value);
    std::string note;
    std::ostringstream text;
    text << number;
    if (!FfglFromNumber(param, number, &ffgl, &error, &note)) {
      Reject(index, text.str(), error);
      return;
    }
    if (!note.empty())
      Say(index, text.str(), note);
    else
      rejected_[index].clear();
  }
  // Compared after conversion, so a host repeating its values every frame causes no SetParameter
  // calls.
  if (values_[index] != ffgl) {
    values_[index] = ffgl;
    changed_[index] = true;
  }
}

void FilterInstance::GetValue(int index, void* value) {
  if (index < 0 || static_cast<std::size_t>(index) >= params_.size() ||
      static_cast<std::size_t>(index) >= values_.size() || !value)
    return;
  const Frei0rParam& param = params_[index];
  std::lock_guard<std::mutex> lock(valuesMutex_);
  if (param.kind == ParamKind::Option) {
    // The host receives a pointer into this string, so the label must outlive the call. It holds
    // until the next GetValue for the same index; other indices have their own strings.
    labels_[index] = OptionLabel(param, values_[index]);
    *static_cast<const char**>(value) = labels_[index].c_str();
  } else {
    *static_cast<double*>(value) = Frei0rNumber(param, values_[index]);
  }
}

double FilterInstance::SecondsAt(double time) {
  if (guessUnit_ && framesTimed_ < 2) {
    if (framesTimed_ == 0) {
      firstTime_ = time;
    } else {
      const double step = time - firstTime_;
      // A step of 40 selects milliseconds, so time 80 becomes 0.08 s; a step of 0.04 or a backward
      // one keeps the constructor's unit.
      if (step > 2.0 && step <= 1000.0) secondsPerTimeUnit_ = 0.001;
    }
    ++framesTimed_;
  }
  return time * secondsPerTimeUnit_;
}

bool FilterInstance::CreateGL(const hostkit::PluginLibrary& plugin, std::string* error) {
  instance_ = hostkit::Instance::Create(plugin, width_, height_, error);
  if (!instance_) return false;
  instance_->SetHostInfo("frei0r", "1.2");
  instance_->Connect();
  if (!targets_.Create(width_, height_)) {
    if (error)
      *error = "cannot make the " + std::to_string(width_) + "x" + std::to_string(height_) +
               " frame images";
    // Drops the instance already connected, so a failed CreateGL leaves instance_ null.
    ReleaseGL();
    return false;
  }
  return true;
}

bool FilterInstance::RenderGL(const FrameConverter& converter, double seconds,
                              const std::uint32_t* in, std::uint32_t* out) {
  {
    // The lock covers only the sending, so SetValue never waits for a render; a value set after
    // this block goes out with the next frame.
    std::lock_guard<std::mutex> lock(valuesMutex_);
    for (std::size_t i = 0; i < values_.size(); ++i) {
      if (!changed_[i]) continue;
      instance_->SetParameter(static_cast<FFUInt32>(i), values_[i]);
      changed_[i] = false;
    }
  }
  converter.ToPlugin(targets_, in);
  instance_->SetTime(seconds);
  const FFGLTextureStruct input = targets_.InputRecord();
  const hostkit::FrameReport report = instance_->ProcessFrame(&input, targets_.PluginOutput());
  // Runs even when the frame failed; FilterModule::Update then overwrites out with the input.
  converter.ToHost(targets_, out);
  return report.Succeeded();
}

// May run twice on one instance: CreateGL calls it on failure, and FilterModule::Construct does so
// again.
void FilterInstance::ReleaseGL() {
  instance_.reset();
  targets_.Release();
}

}  // namespace orvo::frei0r
